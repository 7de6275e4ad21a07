// The table viewer's record commands: a source record opens in the record form (Enter or a
// double click), "Neu" adds one, "Löschen" deletes the current one after a question.
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include "RecordForm.h"
#include "TableBrowser.h"
#include "host/AutomationError.h"
#include "host/UserInteraction.h"
#include "hostdb/Names.h"

namespace hostapp {

// Adds the three buttons as a row inserted at position 2 of the dialog's layout; the row is placed
// only if that layout is a QVBoxLayout. The buttons, double clicks, table changes and the view's
// keys all lead to OpenRecord or DeleteCurrent.
void TableBrowser::EnableRecordEditing(host::Application& app) {
    app_ = &app;
    newButton_ = new QPushButton(QStringLiteral("&Neu…"), this);
    editButton_ = new QPushButton(QStringLiteral("&Bearbeiten…"), this);
    deleteButton_ = new QPushButton(QStringLiteral("&Löschen"), this);
    auto* row = new QHBoxLayout;
    for (QPushButton* b : {newButton_, editButton_, deleteButton_}) {
        // With auto-default off, none of these buttons becomes the dialog's default when it has
        // focus, so Enter is left to the event filter on the view.
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    row->addStretch(1);
    if (auto* box = qobject_cast<QVBoxLayout*>(layout())) box->insertLayout(2, row);
    connect(newButton_, &QPushButton::clicked, this, [this] { OpenRecord(true); });
    connect(editButton_, &QPushButton::clicked, this, [this] { OpenRecord(false); });
    connect(deleteButton_, &QPushButton::clicked, this, [this] { DeleteCurrent(); });
    connect(view_, &QTableView::doubleClicked, this, [this] { OpenRecord(false); });
    connect(tableBox_, &QComboBox::currentIndexChanged, this, [this] { UpdateRecordButtons(); });
    view_->installEventFilter(this);
    setWindowTitle(QStringLiteral("Tabellen ansehen und bearbeiten"));
    UpdateRecordButtons();
}

// True only after EnableRecordEditing has set app_ and a table is chosen; a table whose name,
// folded by hostdb::Fold, starts with "kmdta_" stays read-only.
bool TableBrowser::Editable() const {
    return app_ && !tableBox_->currentText().isEmpty() &&
           !hostdb::Fold(tableBox_->currentText().toStdString()).starts_with("kmdta_");
}

// Runs on each change of table. On a read-only table the note is appended to whatever the status
// label already shows; without record editing enabled, nothing is appended.
void TableBrowser::UpdateRecordButtons() {
    const bool on = Editable();
    for (QPushButton* b : {newButton_, editButton_, deleteButton_}) b->setEnabled(on);
    if (app_ && !on)
        status_->setText(status_->text() +
                         QStringLiteral(" – die Tabellen der Lastschriftliste sind nur lesbar"));
}

// Return and Enter open the current record and Delete deletes it; returning true keeps the view
// from handling those keys itself, and every other key or object passes on.
bool TableBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OpenRecord(false);
            return true;
        }
        if (key == Qt::Key_Delete) {
            DeleteCurrent();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TableBrowser::OpenRecord(bool create) {
    if (!Editable()) return;
    std::string oid;
    int row = -1;
    if (!create) {
        const QModelIndex current = view_->currentIndex();
        if (!current.isValid()) return;
        // The view shows the model through a sort/filter proxy, so the view's row is mapped back
        // to the model row before its oid is looked up; otherwise a sorted view would pick the
        // wrong record.
        const auto* proxy = static_cast<QSortFilterProxyModel*>(view_->model());
        row = proxy->mapToSource(current).row();
        oid = model_->Oid(row);
    }
    try {
        RecordForm form(*app_, tableBox_->currentText().toStdString(), oid, this);
        // With formHook set, the hook fills the form and Save runs only when the hook returns
        // true; otherwise the modal form's Accepted result decides.
        const bool saved =
            formHook ? formHook(form) && form.Save() : form.exec() == QDialog::Accepted;
        if (!saved) return;
        // The column is read before Refresh, which reloads the model and loses the current index.
        const int column = view_->currentIndex().isValid() ? view_->currentIndex().column() : 0;
        Refresh();
        // Back on the record just stored, so that the keyboard goes on from there.
        const auto* proxy = static_cast<QSortFilterProxyModel*>(view_->model());
        // Searches the reloaded model linearly for the form's oid, so a newly created record is
        // selected as well; if the filter hides it, the selection is left as Refresh set it.
        for (int r = 0; r < model_->rowCount(); ++r)
            if (model_->Oid(r) == form.Oid()) {
                view_->setCurrentIndex(proxy->mapFromSource(model_->index(r, column)));
                break;
            }
    } catch (const host::AutomationError& e) {
        status_->setText(QString::fromStdString(e.description()));
        Refresh();
    }
}

void TableBrowser::DeleteCurrent() {
    if (!Editable()) return;
    const QModelIndex current = view_->currentIndex();
    if (!current.isValid()) return;
    const auto* proxy = static_cast<QSortFilterProxyModel*>(view_->model());
    const int row = proxy->mapToSource(current).row();
    const std::string oid = model_->Oid(row);
    // The first column's text of that row names the record in the question.
    const std::string shown = model_->index(row, 0).data().toString().toStdString();
    // DefaultButton2 makes No the default answer, so pressing Enter alone does not delete.
    if (host::UI().MsgBox("Den Datensatz '" + shown + "' aus der Tabelle '" +
                              tableBox_->currentText().toStdString() + "' löschen?",
                          host::mb::YesNo | host::mb::Question | host::mb::DefaultButton2,
                          "Datensatz löschen") != host::answer::Yes)
        return;
    auto& db = app_->GetDatabase();
    try {
        auto t = db.GetTables().Item(tableBox_->currentText().toStdString());
        // Any exception inside rolls the transaction back and is rethrown; only
        // host::AutomationError is caught below and shown, and other exceptions leave
        // DeleteCurrent.
        db.BeginTransaction();
        try {
            t->GotoOid(oid);
            t->Delete(1);
        } catch (...) {
            db.RollbackTransaction();
            throw;
        }
        db.CommitTransaction();
    } catch (const host::AutomationError& e) {
        status_->setText(QString::fromStdString(e.description()));
        return;
    }
    // The view is reloaded only after a committed delete; on failure it keeps the record and the
    // status label shows the reason.
    Refresh();
}

}  // namespace hostapp
