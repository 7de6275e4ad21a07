// Member data in the window: a refused entry corrected by keyboard alone and written back to
// the member it came from, so that collecting the members again takes the corrected values
// and collects nothing twice; source records edited in the record form from the table viewer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "WindowFixture.h"
#include "hostapp/CollectSetting.h"
#include "hostapp/EntryDialog.h"
#include "hostapp/RecordForm.h"
#include "hostapp/TableBrowser.h"
#include "hostdb/collect/Collect.h"

namespace {

using hostapp::DebitListModel;

class MemberRecordsTest : public hostapp::test::WindowFixture {
protected:
    MemberRecordsTest() : WindowFixture("records") {}
    void SetUp() override {
        WindowFixture::SetUp();
        ui_ = UseScriptedUI();
        OpenDemo();
        ShowWindow();
        ASSERT_TRUE(ActivateWindow());
    }

    host::Database& Db() { return app_->GetDatabase(); }

    // The member whose Name is `name`, made current; its object id.
    std::string Member(const std::string& name) {
        auto t = Db().GetTables().Item("Mitglieder");
        for (t->GoTop(); !t->Eof(); t->Skip(1))
            if (t->GetFields().Item("Name").Value().ToText() == name) return t->Oid();
        ADD_FAILURE() << name;
        return {};
    }
    std::string MemberValue(const std::string& name, const char* field) {
        Member(name);
        return Db().GetTables().Item("Mitglieder")->GetFields().Item(field).Value().ToText();
    }

    // Collects the members for `date` as the window's collection step does.
    hostdb::collect::Result CollectMembers(const host::Date& date) {
        hostdb::collect::Expressions e;
        EXPECT_EQ(hostapp::ReadCollectExpressions(Db(), "Mitglieder", e), "");
        hostdb::collect::Options o;
        o.date = date;
        auto r = hostdb::collect::Collect(Db(), e, o);
        window_->Reload();
        return r;
    }

    // Runs `act` on the modal dialog named `name` once it is shown (polling, since the
    // dialog runs its own event loop).
    static void WhenShown(const QString& name, const std::function<void(QWidget*)>& act) {
        auto* timer = new QTimer;
        timer->setInterval(20);
        auto tries = std::make_shared<int>(0);
        QObject::connect(timer, &QTimer::timeout, [timer, name, act, tries] {
            QWidget* w = QApplication::activeModalWidget();
            if (w && w->objectName() == name && w->isVisible() &&
                w == QApplication::activeWindow()) {
                timer->stop();
                timer->deleteLater();
                act(w);
            } else if (++*tries > 250) {  // five seconds: give up, so the test fails
                timer->stop();
                timer->deleteLater();
                ADD_FAILURE() << "no dialog " << name.toStdString();
                if (w) w->close();
            }
        });
        timer->start();
    }

    // Opens the current refused entry with the correction action's key, types `text` into
    // the field whose label has mnemonic `mnemonic`, saves with Return and answers the
    // write-back question with `answer`; returns the question's text.
    QString CorrectByKeyboard(const QString& payer, Qt::Key mnemonic, const QString& text,
                              Qt::Key answer) {
        QString question;
        WhenShown(QStringLiteral("EntryDialog"), [&](QWidget* dialog) {
            auto* entry = static_cast<hostapp::EntryDialog*>(dialog);
            EXPECT_EQ(entry->Field(QStringLiteral("ZAHLER"))->text(), payer);
            QTest::keyClick(dialog, mnemonic, Qt::AltModifier);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(QApplication::focusWidget(), text);
            WhenShown(QStringLiteral("WriteBackQuestion"), [&](QWidget* box) {
                question = static_cast<QMessageBox*>(box)->text();
                QTest::keyClick(box, answer);
            });
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        });
        QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
        EXPECT_TRUE(ActivateWindow());
        return question;
    }

    host::ScriptedUI* ui_ = nullptr;
};

// An IBAN as the question shows it, in groups of four.
QString Grouped(const std::string& iban) {
    QStringList groups;
    for (size_t i = 0; i < iban.size(); i += 4) groups << QString::fromStdString(iban.substr(i, 4));
    return groups.join(QStringLiteral("&nbsp;"));
}

// The next Saturday at least a week ahead: a date the collection moves to a business day, so
// that the entry's date is not the one the payment was asked for.
host::Date NextSaturday() {
    QDate d = QDate::currentDate().addDays(7);
    while (d.dayOfWeek() != Qt::Saturday) d = d.addDays(1);
    return host::Date::FromParts(d.year(), d.month(), d.day());
}

TEST_F(MemberRecordsTest, ACorrectionByKeyboardGoesBackToTheMemberAndIsNotCollectedTwice) {
    // Hanna Krüger's IBAN is mistyped in her member record.
    const std::string good = MemberValue("Krüger", "IBAN");
    std::string bad = good;
    std::swap(bad[10], bad[11]);
    ASSERT_NE(bad, good);
    Member("Krüger");
    auto members = Db().GetTables().Item("Mitglieder");
    members->GetFields().Item("IBAN").SetValue(host::Variant(bad));
    members->Write();

    const host::Date asked = NextSaturday();
    ASSERT_EQ(CollectMembers(asked).collected, 6);
    window_->SepaDebitsAction()->trigger();
    // The run's summary, closed as a person would.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible())
            for (QAbstractButton* b : box->buttons())
                if (box->buttonRole(b) == QMessageBox::AcceptRole) b->click();
    QApplication::processEvents();
    ASSERT_TRUE(ActivateWindow());
    // Refused: Krüger (IBAN), Vogel (BIC), Haas (no mandate), sorted by payer.
    QTableView* refused = window_->RefusedView();
    ASSERT_EQ(refused->model()->rowCount(), 3);
    ASSERT_EQ(refused->model()->index(0, DebitListModel::colPayer).data().toString(),
              QStringLiteral("Hanna Krüger"));

    const QString question = CorrectByKeyboard(QStringLiteral("Hanna Krüger"), Qt::Key_I,
                                               QString::fromStdString(good), Qt::Key_Return);
    EXPECT_TRUE(question.contains(QStringLiteral("IBAN")) && question.contains(Grouped(bad)) &&
                question.contains(Grouped(good)) &&
                question.contains(QStringLiteral("Mitglieder-&gt;IBAN")))
        << question.toStdString();
    EXPECT_EQ(MemberValue("Krüger", "IBAN"), good);
    ASSERT_EQ(refused->model()->rowCount(), 2);
    EXPECT_TRUE(refused->hasFocus());

    // Moritz Haas had no mandate reference: the next refused entry after Lena Vogel.
    QTest::keyClick(refused, Qt::Key_Down);
    EXPECT_EQ(refused->currentIndex().row(), 1);
    CorrectByKeyboard(QStringLiteral("Moritz Haas"), Qt::Key_M, QStringLiteral("MV-M-006"),
                      Qt::Key_Return);
    EXPECT_EQ(MemberValue("Haas", "Mandat"), "MV-M-006");
    EXPECT_EQ(refused->model()->rowCount(), 1);

    // Lena Vogel's BIC is corrected but not written back (Escape): her record keeps it.
    QTest::keyClick(refused, Qt::Key_Home);
    CorrectByKeyboard(QStringLiteral("Lena Vogel"), Qt::Key_B, QStringLiteral("PBNKDEFFXXX"),
                      Qt::Key_Escape);
    EXPECT_EQ(MemberValue("Vogel", "BIC"), "PBNKDEF");
    EXPECT_EQ(refused->model()->rowCount(), 0);

    // Haas's member record again under a new id, as a new import makes it: collecting the
    // members for the same date finds every payment there already.
    Member("Haas");
    std::vector<host::Variant> copy;
    auto& f = members->GetFields();
    copy.reserve(f.Count());
    for (int i = 0; i < f.Count(); ++i) copy.push_back(f.Item(i).Value());
    members->SetRecord(copy);
    members->Insert();
    const auto again = CollectMembers(asked);
    EXPECT_EQ(again.collected, 0);
    EXPECT_EQ(again.alreadyListed + again.alreadyTransmitted, 7);
}

TEST_F(MemberRecordsTest, AComputedValueIsNotWrittenBack) {
    // The setting computes the payer's name: the question says so and nothing goes back.
    ASSERT_EQ(CollectMembers(NextSaturday()).collected, 6);
    auto entries = Db().GetTables().Item("KMDTA_Lastschriften");
    for (entries->GoTop(); !entries->Eof(); entries->Skip(1))
        if (entries->GetFields().Item("ZAHLER").Value().ToText() == "Moritz Haas") {
            entries->GetFields().Item("BANK").SetValue(host::Variant("Mandat fehlt"));
            entries->Write();
        }
    window_->Reload();
    auto& props = Db().GetTables().Item("Mitglieder")->GetProperties().Item("KMDTA_SettingXML");
    std::string line = props.Value().ToText();
    line.replace(line.find("Mitglieder->Kontoinhaber"), 24,
                 "Mitglieder->Vorname & \" \" & Mitglieder->Name");
    props.SetValue(host::Variant(line));

    QString shown;
    WhenShown(QStringLiteral("EntryDialog"), [&](QWidget* dialog) {
        QTest::keyClick(dialog, Qt::Key_Z, Qt::AltModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Moritz Haas-Berg"));
        QTest::keyClick(dialog, Qt::Key_M, Qt::AltModifier);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("MV-M-006"));
        WhenShown(QStringLiteral("WriteBackQuestion"), [&](QWidget* box) {
            shown = static_cast<QMessageBox*>(box)->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    QTest::keyClick(window_.get(), Qt::Key_R, Qt::ControlModifier);
    EXPECT_TRUE(shown.contains(QStringLiteral("wird berechnet")) &&
                shown.contains(QStringLiteral("Mitglieder-&gt;Mandat")))
        << shown.toStdString();
    EXPECT_EQ(MemberValue("Haas", "Kontoinhaber"), "Moritz Haas");
    EXPECT_EQ(MemberValue("Haas", "Mandat"), "MV-M-006");
}

TEST_F(MemberRecordsTest, TheRecordFormEditsAddsAndDeletesMembers) {
    hostapp::TableBrowser browser(Db());
    browser.EnableRecordEditing(*app_);
    browser.TableBox()->setCurrentText(QStringLiteral("Mitglieder"));
    const int before = browser.View()->model()->rowCount();
    ASSERT_EQ(before, 6);

    // A wrong IBAN, an amount and a date are checked as typed; Save waits for them.
    browser.formHook = [](hostapp::RecordForm& form) {
        auto* iban = static_cast<QLineEdit*>(form.Editor(QStringLiteral("IBAN")));
        auto* beitrag = static_cast<QLineEdit*>(form.Editor(QStringLiteral("Beitrag")));
        auto* bic = static_cast<QLineEdit*>(form.Editor(QStringLiteral("BIC")));
        EXPECT_TRUE(beitrag->text().endsWith(QStringLiteral(",00")))
            << beitrag->text().toStdString();
        iban->setText(QStringLiteral("DE02 1203 0000 0000 2020 52"));
        EXPECT_FALSE(form.CanSave());
        EXPECT_FALSE(form.ProblemLabel(QStringLiteral("IBAN"))->text().isEmpty());
        iban->setText(QStringLiteral("DE02 1203 0000 0000 2020 51"));
        beitrag->setText(QStringLiteral("zwölf"));
        EXPECT_FALSE(form.CanSave());
        beitrag->setText(QStringLiteral("1.234,50"));
        bic->setText(QStringLiteral("BYLADEM1"));
        EXPECT_TRUE(form.CanSave());
        static_cast<QDateEdit*>(form.Editor(QStringLiteral("Unterschrift")))
            ->setDate(QDate(2024, 3, 5));
        return true;
    };
    browser.View()->setFocus();
    browser.View()->setCurrentIndex(browser.View()->model()->index(0, 1));
    const QString name = browser.View()->currentIndex().data().toString();
    QTest::keyClick(browser.View(), Qt::Key_Return);
    EXPECT_EQ(MemberValue(name.toStdString(), "IBAN"), "DE02120300000000202051");
    EXPECT_EQ(MemberValue(name.toStdString(), "Beitrag"), "1234,50");
    EXPECT_EQ(MemberValue(name.toStdString(), "Unterschrift"), "05.03.2024");
    EXPECT_EQ(browser.View()->currentIndex().data().toString(), name);

    browser.formHook = [](hostapp::RecordForm& form) {
        static_cast<QLineEdit*>(form.Editor(QStringLiteral("Name")))->setText("Neumann");
        return true;
    };
    browser.NewButton()->click();
    EXPECT_EQ(browser.View()->model()->rowCount(), before + 1);
    EXPECT_EQ(MemberValue("Neumann", "Beitrag"), "0,00");

    ui_->SetFallback(host::answer::Yes);
    browser.DeleteButton()->click();
    EXPECT_EQ(browser.View()->model()->rowCount(), before);

    // The debit list's own tables stay read-only.
    browser.TableBox()->setCurrentText(QStringLiteral("KMDTA_Lastschriften"));
    EXPECT_FALSE(browser.NewButton()->isEnabled());
    EXPECT_FALSE(browser.DeleteButton()->isEnabled());
}

}  // namespace
