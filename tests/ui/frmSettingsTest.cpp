// The settings dialog on a real host database, driven through its controls.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <string>
#include <utility>
#include <vector>

#include "AddonFixture.h"
#include "common/modTools.h"
#include "debitlist/TableSetting.h"
#include "support/Messages.h"
#include "ui/frmSettings.h"

namespace kmdta::test {
namespace {

using debitlist::SplitTableSetting;

// The boxes a complete setting needs, with the position each is stored at.
const std::vector<std::pair<const char*, int>> kRequired = {
    {"txtZahler", 1},
    {"txtBetrag", 5},
    {"txtErsteZeile", 6},
    {"txtZweitZeile", 7},
    {"txtIBAN", 10},
    {"txtBIC", 11},
    {"txtMandat", 12},
    {"txtArt", 14},
    {"txtTyp", 15},
    {"txtStatus", 16},
    {"txtUnterschrift", 17},
    {"txtStartdatum", 18},
    {"txtLetzteVerwendung", 19},
    {"txtAusfuehrungsdatum", 20},
};

// This must equal the message text exactly, including the "\r\n"; two tests compare against it.
const char* kIncomplete = "Die Angaben sind nicht vollständig\r\nFüllen Sie alle Felder aus!";

// Two source tables: "Mitglieder" has a description, which the list shows in place of the name,
// and "Rechnungen" has none. "Mitglieder" has three text fields, so the confirmation combo lists
// three entries for it.
class SettingsDialog : public AddonFixture {
protected:
    void SetUp() override {
        AddonFixture::SetUp();
        hostdb::AddTable(*app_, "Mitglieder",
                         {{"Name", "text", ""}, {"IBAN", "text", ""}, {"Erstellt", "text", ""}},
                         "Mitglieder des Vereins");
        hostdb::AddTable(*app_, "Rechnungen", {{"Nr", "text", ""}, {"Bezahlt", "text", ""}});
    }

    // Form_Load fills the controls from the database. frm_ only borrows the form, so Get may be
    // used only while the returned object lives.
    std::unique_ptr<ui::frmSettings> Open() {
        auto frm = std::make_unique<ui::frmSettings>();
        frm->Form_Load();
        frm_ = frm.get();
        return frm;
    }
    // A missing control records a non-fatal failure that names it, and Get then returns null.
    template <class W = QLineEdit>
    W* Get(const char* name) {
        W* w = frm_->findChild<W*>(name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void Click(const char* name) { Get<QAbstractButton>(name)->click(); }
    void Select(int row) { Get<QListWidget>("lstTables")->setCurrentRow(row); }
    // Each required box gets prefix + "Ausdruck" + its stored position; for example txtBetrag gets
    // "Ausdruck5". The saved line can then be checked position by position.
    void FillRequired(const std::string& prefix = "") {
        for (const auto& [name, pos] : kRequired)
            Get(name)->setText(QString::fromStdString(prefix + "Ausdruck" + std::to_string(pos)));
    }
    std::string Stored(const std::string& table) {
        auto t = Table(table);
        if (!modTools::TableSettingExists(*t, debitlist::kSettingProperty)) return "<none>";
        return modTools::ReadTableSetting(*t, debitlist::kSettingProperty, "");
    }
    void Store(const std::string& table, const std::string& line) {
        modTools::WriteTableSetting(*Table(table), debitlist::kSettingProperty, line);
    }
    std::vector<std::string> Texts() { return MessageTexts(*ui_); }

    ui::frmSettings* frm_ = nullptr;
};

// The switch stored as "WAHR" must show as checked. The count of 2 shows that only the two tables
// from SetUp are listed.
TEST_F(SettingsDialog, LoadOffersSourceTablesAndSelectsTheFirst) {
    modTools::WriteDatabaseSetting("KMDTA_OnlyOneFile", "WAHR");
    auto frm = Open();
    auto* list = Get<QListWidget>("lstTables");
    ASSERT_EQ(list->count(), 2);  // the add-on's own KMDTA_ tables are not offered
    EXPECT_EQ(list->item(0)->text(), "Mitglieder des Vereins");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(Get("txtTableName")->text(), "Mitglieder");
    EXPECT_EQ(frm->windowTitle(), "Lastschriften  konfigurieren");
    EXPECT_EQ(Get<QLabel>("lblVersion")->text(), "Version 2.1.0.37");

    // The combo lists the three fields of the selected table in order and has none chosen, so its
    // current text is empty.
    auto* cbo = Get<QComboBox>("cboConfirmationField");
    ASSERT_EQ(cbo->count(), 3);
    EXPECT_EQ(cbo->itemText(2), "Erstellt");
    EXPECT_EQ(cbo->currentText(), "");

    EXPECT_TRUE(Get<QCheckBox>("chkOneFile")->isChecked());
    EXPECT_FALSE(frm->Changed());
    EXPECT_FALSE(Get<QPushButton>("cmdAccept")->isEnabled());
    // isVisibleTo checks whether the form itself has the label shown, whether or not the form is
    // on screen.
    EXPECT_FALSE(Get<QLabel>("lblRg1")->isVisibleTo(frm.get()));
    EXPECT_EQ(Get<QPushButton>("cmdDelete")->toolTip(), "Nicht gespeicherte Eingaben löschen");
    EXPECT_TRUE(ui_->messages.empty());  // showing the stored switch writes and says nothing
}

TEST_F(SettingsDialog, EditingMarksChangedAndEnablesAccept) {
    auto frm = Open();
    // keyClicks goes through the normal editing signals, so the changed flag and the button state
    // follow real input.
    QTest::keyClicks(Get("txtBetrag"), "1");
    EXPECT_TRUE(frm->Changed());
    EXPECT_TRUE(Get<QPushButton>("cmdAccept")->isEnabled());
}

// The saved line has 21 tab-separated positions. Position 0 is the table name and 2 to 4 hold
// fixed "Adressen->" expressions. Positions 8, 9 and 13 stay empty when their optional boxes are
// empty, and the rest come from the required boxes as listed in kRequired.
TEST_F(SettingsDialog, SaveWritesTheFullLineWithEmptyOptionalPositions) {
    auto frm = Open();
    FillRequired();
    Click("cmdAccept");
    EXPECT_TRUE(ui_->messages.empty());
    EXPECT_FALSE(frm->Changed());

    const auto f = SplitTableSetting(Stored("Mitglieder"));
    ASSERT_EQ(f.size(), 21u);
    EXPECT_EQ(f[0], "Mitglieder");
    EXPECT_EQ(f[2], "Adressen->Kontonummer");
    EXPECT_EQ(f[3], "Adressen->BLZ");
    EXPECT_EQ(f[4], "Adressen->Bankname");
    for (int empty : {8, 9, 13}) EXPECT_EQ(f[empty], "") << empty;
    for (const auto& [name, pos] : kRequired) EXPECT_EQ(f[pos], "Ausdruck" + std::to_string(pos));
    EXPECT_EQ(Get<QPushButton>("cmdDelete")->toolTip(), "Nicht gespeicherte Eingaben löschen");
}

// Each run opens a fresh dialog, fills every box and clears one. That shows this one box alone
// blocks the save, with a single Exclamation message and nothing stored.
TEST_F(SettingsDialog, EveryRequiredBoxIsChecked) {
    for (const auto& [name, pos] : kRequired) {
        SCOPED_TRACE(name);
        auto frm = Open();
        // The fixture's front end lives across the loop, so messages from earlier runs are dropped
        // first.
        ui_->messages.clear();
        FillRequired();
        Get(name)->clear();
        EXPECT_FALSE(frm->SaveTableSetting());
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text, kIncomplete);
        EXPECT_EQ(ui_->messages[0].flags, host::mb::Exclamation);
        EXPECT_EQ(ui_->messages[0].title, "Lastschriften");
        EXPECT_EQ(Stored("Mitglieder"), "<none>");
    }
}

// A confirmation value (position 9) without a field (position 8) is refused with its own message.
// A field without a value is saved, with position 9 empty.
TEST_F(SettingsDialog, ConfirmationNeedsAFieldButAFieldAloneIsSaved) {
    auto frm = Open();
    FillRequired();
    Get("txtConfirmation")->setText("\"Ja\"");
    EXPECT_FALSE(frm->SaveTableSetting());
    ASSERT_EQ(Texts(), std::vector<std::string>{
                           "Für die Bestätigung 'Lastschrift erstellt' müssen Sie ein Feld "
                           "bestimmen!"});
    EXPECT_EQ(Stored("Mitglieder"), "<none>");

    // Index 2 is "Erstellt", the third field of Mitglieder.
    Get<QComboBox>("cboConfirmationField")->setCurrentIndex(2);
    ASSERT_TRUE(frm->SaveTableSetting());
    auto f = SplitTableSetting(Stored("Mitglieder"));
    EXPECT_EQ(f[8], "Erstellt");
    EXPECT_EQ(f[9], "\"Ja\"");

    Get("txtConfirmation")->clear();
    ASSERT_TRUE(frm->SaveTableSetting());
    f = SplitTableSetting(Stored("Mitglieder"));
    EXPECT_EQ(f[8], "Erstellt");
    EXPECT_EQ(f[9], "");
}

// The line is tab-separated, so a typed tab would add a position. The saved text shows the tab
// replaced by a space, which keeps 21 fields and "Ausdruck6" at position 6.
TEST_F(SettingsDialog, ATabInABoxDoesNotShiftTheLaterFields) {
    auto frm = Open();
    FillRequired();
    Get("txtBetrag")->setText("Rechnungen->Betrag\t* 2");
    ASSERT_TRUE(frm->SaveTableSetting());
    const auto f = SplitTableSetting(Stored("Mitglieder"));
    ASSERT_EQ(f.size(), 21u);
    EXPECT_EQ(f[5], "Rechnungen->Betrag * 2");
    EXPECT_EQ(f[6], "Ausdruck6");
}

// Each case fills the boxes with an "x" prefix, queues the answer to the yes/no question and then
// selects row 1. The stored and shown state afterwards tells the three outcomes apart.
TEST_F(SettingsDialog, SwitchingTablesAsksAboutUnsavedChanges) {
    struct Case {
        const char* name;
        int answer;
        bool complete;
        const char* storedAfter;  // "<none>" or "saved"
        const char* shownAfter;
    };
    const Case cases[] = {
        {"No drops the input", host::answer::No, true, "<none>", "Rechnungen"},
        {"Yes saves to the previous table", host::answer::Yes, true, "saved", "Rechnungen"},
        {"Yes with a failing save keeps the input", host::answer::Yes, false, "<none>",
         "Mitglieder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes the property left by an earlier case, so every case starts with nothing stored.
        if (Stored("Mitglieder") != "<none>")
            Table("Mitglieder")->GetProperties().Item(debitlist::kSettingProperty).Delete();
        auto frm = Open();
        ui_->messages.clear();
        FillRequired("x");
        // Without txtMandat the save fails, so a Yes answer is followed by a second message, the
        // notice about missing input.
        if (!c.complete) Get("txtMandat")->clear();
        ui_->QueueAnswer(c.answer);
        // Changing the row asks the question about the previous table; the scripted front end
        // hands back the queued answer.
        Select(1);

        ASSERT_GE(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text,
                  "Die Tabelleneinstellungen für die Tabelle Mitglieder wurden geändert! "
                  "\rSollen die Einstellungen gespeichert werden?");
        EXPECT_EQ(ui_->messages[0].flags, host::mb::Question | host::mb::YesNo);
        EXPECT_EQ(ui_->messages.size(), c.complete ? 1u : 2u);  // a failing save says why
        EXPECT_EQ(Get("txtTableName")->text(), c.shownAfter);
        // Even when a failed save keeps Mitglieder's name and input in the boxes, the list stays
        // on row 1.
        EXPECT_EQ(Get<QListWidget>("lstTables")->currentRow(), 1);
        const std::string stored = Stored("Mitglieder");
        // Any stored line counts as "saved"; its content is not checked here.
        EXPECT_EQ(stored == "<none>" ? "<none>" : "saved", std::string(c.storedAfter));
        if (c.complete) {
            EXPECT_EQ(Get("txtBetrag")->text(), "");
            EXPECT_FALSE(frm->Changed());
        } else {
            EXPECT_EQ(Get("txtBetrag")->text(), "xAusdruck5");
            EXPECT_TRUE(frm->Changed());
        }
    }
}

// Without edits nothing is asked. lblRg1 and lblRg2 appear for Rechnungen, and lblRg1 hides again
// once Mitglieder is selected.
TEST_F(SettingsDialog, SwitchingWithoutChangesAsksNothing) {
    auto frm = Open();
    Select(1);
    EXPECT_TRUE(ui_->messages.empty());
    EXPECT_EQ(Get("txtTableName")->text(), "Rechnungen");
    EXPECT_TRUE(Get<QLabel>("lblRg1")->isVisibleTo(frm.get()));
    EXPECT_TRUE(Get<QLabel>("lblRg2")->isVisibleTo(frm.get()));
    Select(0);
    EXPECT_FALSE(Get<QLabel>("lblRg1")->isVisibleTo(frm.get()));
}

TEST_F(SettingsDialog, StoredSettingIsShownAndReSavedInFull) {
    // An older line of 10 fields: no account, no mandate data.
    Store("Mitglieder",
          "Mitglieder\tMitglieder->Name\tAdressen->Kontonummer\tAdressen->BLZ\t"
          "Adressen->Bankname\tMitglieder->Beitrag\t\"Beitrag\"\t\"2024\"\tErstellt\t\"Ja\"");
    auto frm = Open();
    EXPECT_EQ(Get("txtZahler")->text(), "Mitglieder->Name");
    EXPECT_EQ(Get("txtBetrag")->text(), "Mitglieder->Beitrag");
    EXPECT_EQ(Get("txtZweitZeile")->text(), "\"2024\"");
    EXPECT_EQ(Get<QComboBox>("cboConfirmationField")->currentText(), "Erstellt");
    EXPECT_EQ(Get("txtConfirmation")->text(), "\"Ja\"");
    EXPECT_EQ(Get("txtIBAN")->text(), "");
    EXPECT_EQ(Get("txtMandat")->text(), "");
    EXPECT_FALSE(frm->Changed());
    EXPECT_TRUE(ui_->messages.empty());
    // With a stored setting the delete button's tooltip names the table instead of speaking of
    // unsaved input.
    EXPECT_EQ(Get<QPushButton>("cmdDelete")->toolTip(),
              "Lastschriften-Einstellungen für Tabelle 'Mitglieder' löschen");

    // Only the boxes the short line left empty get "neu". Saving writes the old values, fills
    // positions up to 21 and leaves position 13 empty, since no box was filled for it.
    for (const auto& [name, pos] : kRequired)
        if (Get(name)->text().isEmpty()) Get(name)->setText("neu");
    Click("cmdAccept");
    const auto f = SplitTableSetting(Stored("Mitglieder"));
    ASSERT_EQ(f.size(), 21u);
    EXPECT_EQ(f[1], "Mitglieder->Name");
    EXPECT_EQ(f[8], "Erstellt");
    EXPECT_EQ(f[10], "neu");
    EXPECT_EQ(f[13], "");
}

TEST_F(SettingsDialog, ShorterLinesShowWhatTheyHold) {
    // line(n) builds an n-field line "F0".."F(n-1)" with F0 replaced by the table name.
    auto line = [](int fields) {
        std::vector<std::string> f;
        f.reserve(fields);
        for (int i = 0; i < fields; ++i) f.push_back("F" + std::to_string(i));
        f[0] = "Mitglieder";
        return debitlist::JoinTableSetting(f);
    };
    struct Case {
        int fields;
        const char* betrag;
        const char* iban;
        const char* mandat;
        bool error;
    };
    // A 9-field line leaves even txtBetrag empty although it holds F5. With 11 fields F5 shows but
    // F10 does not, and with 12 fields F10 shows. Only the 15-field line raises an error.
    const Case cases[] = {
        {9, "", "", "", false},          {11, "F5", "", "", false},
        {12, "F5", "F10", "", false},    {15, "F5", "F10", "F12", true},
        {21, "F5", "F10", "F12", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fields);
        Store("Mitglieder", line(c.fields));
        ui_->messages.clear();
        auto frm = Open();
        EXPECT_EQ(Get("txtBetrag")->text(), c.betrag);
        EXPECT_EQ(Get("txtIBAN")->text(), c.iban);
        EXPECT_EQ(Get("txtMandat")->text(), c.mandat);
        ASSERT_EQ(ui_->messages.size(), c.error ? 1u : 0u);
        if (c.error) {
            EXPECT_EQ(ui_->messages[0].title, "Fehler in frmSetting.ReadDataSettings");
            // Filled up to the last field the line holds.
            EXPECT_EQ(Get("txtArt")->text(), "F14");
            EXPECT_EQ(Get("txtTyp")->text(), "");
        }
    }
}

TEST_F(SettingsDialog, DeleteAsksWithNoPreselected) {
    // 21 positions with 8, 9 and 13 empty, so the line loads as a complete setting.
    Store("Mitglieder", "Mitglieder\tx\tx\tx\tx\tx\tx\tx\t\t\tx\tx\tx\t\tx\tx\tx\tx\tx\tx\tx");
    for (int answer : {host::answer::No, host::answer::Yes}) {
        SCOPED_TRACE(answer);
        auto frm = Open();
        ui_->messages.clear();
        ui_->QueueAnswer(answer);
        Click("cmdDelete");
        ASSERT_EQ(ui_->messages.size(), 1u);
        EXPECT_EQ(ui_->messages[0].text,
                  "Möchten Sie wirklich die 'DTA-Einstellungen' für die Tabelle Mitglieder "
                  "löschen?");
        EXPECT_EQ(ui_->messages[0].title, "Einstellung löschen?");
        // DefaultButton2 makes No the preselected button, matching the mapping checked in
        // QtUserInteractionTest.
        EXPECT_EQ(ui_->messages[0].flags,
                  host::mb::Exclamation | host::mb::YesNo | host::mb::DefaultButton2);
        if (answer == host::answer::No) {
            EXPECT_NE(Stored("Mitglieder"), "<none>");
            EXPECT_EQ(Get("txtBetrag")->text(), "x");
        } else {
            // Yes removes the property, clears the boxes but keeps the table selected, and calls
            // DoEvents exactly once.
            EXPECT_EQ(Stored("Mitglieder"), "<none>");
            EXPECT_EQ(Get("txtBetrag")->text(), "");
            EXPECT_EQ(Get("txtTableName")->text(), "Mitglieder");
            EXPECT_EQ(ui_->doEventsCalls, 1);
        }
    }
}

// With nothing stored, the delete button only resets the input and asks nothing.
TEST_F(SettingsDialog, DeleteWithoutStoredSettingClearsTheInput) {
    auto frm = Open();
    Get("txtBetrag")->setText("1");
    Click("cmdDelete");
    EXPECT_TRUE(ui_->messages.empty());
    EXPECT_EQ(Get("txtBetrag")->text(), "");
    EXPECT_FALSE(frm->Changed());
    EXPECT_EQ(Stored("Mitglieder"), "<none>");
}

// Each click writes the switch at once as "True" or "False" and confirms it with an OK-only
// message. The load test shows a stored "WAHR" is also read as checked.
TEST_F(SettingsDialog, CheckBoxWritesTheSwitchAtOnce) {
    auto frm = Open();
    auto* chk = Get<QCheckBox>("chkOneFile");
    chk->click();
    EXPECT_EQ(modTools::ReadDatabaseSetting("KMDTA_OnlyOneFile", ""), "True");
    chk->click();
    EXPECT_EQ(modTools::ReadDatabaseSetting("KMDTA_OnlyOneFile", ""), "False");
    ASSERT_EQ(ui_->messages.size(), 2u);
    EXPECT_EQ(ui_->messages[0].text,
              "Alle 'Sammler' werden in einer Austauschdatei zusammengefaßt.\r\n"
              "Die Änderung wurde gespeichert!");
    EXPECT_EQ(ui_->messages[1].text,
              "Pro 'Sammler' wird eine Austauschdatei erstellt.\r\nDie Änderung wurde "
              "gespeichert!");
    EXPECT_EQ(ui_->messages[1].flags, host::mb::OKOnly);
    EXPECT_EQ(ui_->messages[1].title, "Lastschriften");
    EXPECT_TRUE(chk->isEnabled());

    Click("cmdCancel");  // the switch stays stored
    EXPECT_EQ(modTools::ReadDatabaseSetting("KMDTA_OnlyOneFile", ""), "False");
}

// cmdOK saves first. With only txtBetrag set, the first click shows the notice about missing input
// and the dialog stays open; once everything is filled it closes as Accepted.
TEST_F(SettingsDialog, OkClosesOnlyAfterASuccessfulSave) {
    auto frm = Open();
    frm->show();
    Get("txtBetrag")->setText("1");
    Click("cmdOK");
    EXPECT_TRUE(frm->isVisible());  // incomplete: the dialog stays
    EXPECT_EQ(Texts(), std::vector<std::string>{kIncomplete});

    FillRequired();
    Click("cmdOK");
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(frm->result(), QDialog::Accepted);
    EXPECT_NE(Stored("Mitglieder"), "<none>");
}

TEST_F(SettingsDialog, CancelClosesWithoutSaving) {
    auto frm = Open();
    frm->show();
    FillRequired();
    Click("cmdCancel");
    EXPECT_FALSE(frm->isVisible());
    EXPECT_EQ(Stored("Mitglieder"), "<none>");
    EXPECT_TRUE(ui_->messages.empty());
}

// Points the globals at a second database that holds no source tables, and points them back at the
// fixture's database before the local app is destroyed at the end of the test.
TEST_F(SettingsDialog, WithoutSourceTablesTheButtonsDoNothing) {
    // A database that holds only the add-on's own tables.
    const std::string file = (dir_ / "leer.kdb").string();
    hostdb::CreateDatabase(file);
    auto app = hostdb::OpenApplication(file, {true});
    gApp = app.get();
    gDB = &app->GetDatabase();
    {
        auto frm = Open();
        EXPECT_EQ(Get<QListWidget>("lstTables")->count(), 0);
        EXPECT_FALSE(frm->SaveTableSetting());
        Click("cmdDelete");
        // With no source table, save, delete and the editor buttons all return without any
        // message.
        Click("cmdBetrag");
        EXPECT_TRUE(ui_->messages.empty());
    }
    gApp = app_.get();
    gDB = &app_->GetDatabase();
}

// The host's expression editor as the dialog sees it: a stand-in that edits or fails.
struct EditorScript {
    // The factory lambda creates a new ScriptedEditor each time it is called, so switches and
    // received values live in statics the test can set and read.
    static inline bool fail = false;
    static inline int calls = 0;
    static inline std::string table, caption, received;
};
// Counts the call and records what the dialog passed. It then either throws AutomationError or
// replaces the expression with a fixed text and returns true.
class ScriptedEditor : public host::ExpressionEditor {
public:
    bool Edit(void* parent, std::string& expression, host::Database&, const std::string& table,
              const std::string& caption) override {
        ++EditorScript::calls;
        // The dialog must pass a parent for the editor.
        EXPECT_NE(parent, nullptr);
        EditorScript::table = table;
        EditorScript::caption = caption;
        EditorScript::received = expression;
        if (EditorScript::fail)
            throw host::AutomationError(host::err::InvalidArgument, "Editor", "kaputt");
        expression = "Mitglieder->Name & \"!\"";
        return true;
    }
};

TEST_F(SettingsDialog, EditorButtonsHandTheTextToTheHostEditor) {
    // The factory replaces the host editor for this test and is reset to nullptr at its end, so
    // later tests do not get the scripted editor.
    hostdb::SetExpressionEditorFactory(
        [] { return std::unique_ptr<host::ExpressionEditor>(new ScriptedEditor); });
    auto frm = Open();
    EditorScript::fail = false;
    EditorScript::calls = 0;
    Get("txtErsteZeile")->setText("alt");
    // Clears the changed mark from setText, so the check below shows that the editor's result sets
    // it.
    frm->SetChanged(false);

    Click("cmdErsteZeile");
    EXPECT_EQ(EditorScript::calls, 1);
    EXPECT_EQ(EditorScript::received, "alt");
    EXPECT_EQ(EditorScript::table, "Mitglieder");
    EXPECT_EQ(EditorScript::caption, "Ausdruck für Verwendungszweck (1.Zeile)");
    EXPECT_EQ(Get("txtErsteZeile")->text(), "Mitglieder->Name & \"!\"");
    EXPECT_TRUE(frm->Changed());

    // A failing editor leaves the box alone and says nothing.
    EditorScript::fail = true;
    Get("txtConfirmation")->setText("vorher");
    Click("cmdConfirmation");
    EXPECT_EQ(EditorScript::calls, 2);
    EXPECT_EQ(EditorScript::caption, "Ausdruck für 'Lastschrift erstellt'");
    EXPECT_EQ(Get("txtConfirmation")->text(), "vorher");
    EXPECT_TRUE(ui_->messages.empty());

    // Without a selected table the buttons do nothing.
    Get("txtTableName")->clear();
    Click("cmdBetrag");
    EXPECT_EQ(EditorScript::calls, 2);
    hostdb::SetExpressionEditorFactory(nullptr);
}

TEST_F(SettingsDialog, MissingEditorLeavesTheBoxAsItWas) {
    // With no factory no editor can be made. Clicking cmdBLZ must then leave txtBIC as it was and
    // show nothing.
    hostdb::SetExpressionEditorFactory(nullptr);
    auto frm = Open();
    Get("txtBIC")->setText("x");
    Click("cmdBLZ");
    EXPECT_EQ(Get("txtBIC")->text(), "x");
    EXPECT_TRUE(ui_->messages.empty());
}

}  // namespace
}  // namespace kmdta::test
