// The window's returns view: the bank's file read, each return shown with what was done and
// the ones that matched nothing marked as open items.
#include <gtest/gtest.h>

#include <QTableWidget>

#include "hostapp/ReturnsDialog.h"
#include "hostdb/HostDb.h"
#include "hostreturns/CamtFixture.h"
#include "support/Clock.h"
#include "support/ScratchFolder.h"

namespace {

using hostreturns::test::Camt;
using hostreturns::test::CamtKind;

// One archived debit and a bank notification with two returns: the first carries that debit's
// end-to-end id and mandate and is matched to it, while the second has no id and a mandate that no
// archived entry has, so it stays an open item.
TEST(ReturnsDialog, ShowsTheMatchedReturnAndTheOpenItem) {
    const kmdta::test::FixedClock clock;
    const kmdta::test::ScratchFolder dir("returns-dialog");
    const std::string file = (dir / "verein.kdb").string();
    hostdb::CreateDatabase(file);
    auto app = hostdb::OpenApplication(file, {true});
    auto& db = app->GetDatabase();
    auto archive = db.GetTables().Item("KMDTA_LastschriftenArchiv");
    // Starting from DefaultRecord gives every field not set in the loop below its default before
    // Insert.
    archive->SetRecord(archive->DefaultRecord());
    const std::pair<const char*, const char*> values[] = {{"ZAHLER", "Anna Weiß"},
                                                          {"BETRAG", "45,50"},
                                                          {"Mandat", "M-2"},
                                                          {"EndToEndId", "ABC123"},
                                                          {"Ausfuehrungsdatum", "12.03.2024"},
                                                          {"ZahlungsinstrumenteKz", "L"}};
    for (const auto& [name, value] : values)
        archive->GetFields().Item(name).SetValue(host::Variant(value));
    archive->Insert();
    const std::string camt = (dir / "camt.xml").string();
    // The fifth value of the first return, written with a decimal point, reappears in the table's
    // column four in German form as 3,00.
    hostreturns::test::WriteText(
        camt, Camt(CamtKind::Notification, "08",
                   {{"ABC123", "M-2", "45.50", "AM04", "3.00"}, {"", "M-9", "10.00", "MD01"}}));

    hostapp::ReturnsDialog dialog(db);
    dialog.Read({QString::fromStdString(camt)});
    // Only the first 47 characters, the counts line, are compared; whatever the summary says after
    // it is not checked.
    EXPECT_EQ(dialog.Summary().toStdString().substr(0, 47),
              "Erfasst: 1, nicht zugeordnet (offene Posten): 1");
    const QTableWidget* lines = dialog.Lines();
    ASSERT_EQ(lines->rowCount(), 2);
    // Row 0 is the matched return, named by its payer from the archive; row 1 is the one that
    // matched nothing.
    EXPECT_EQ(lines->item(0, 0)->text().toStdString(), "erfasst");
    EXPECT_EQ(lines->item(0, 1)->text().toStdString(), "Anna Weiß");
    EXPECT_EQ(lines->item(0, 4)->text().toStdString(), "3,00");
    EXPECT_EQ(lines->item(1, 0)->text().toStdString(), "keiner Lastschrift zugeordnet");
}

}  // namespace
