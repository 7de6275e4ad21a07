/*
 * Builds the write-back question as a rich-text message box. Each plan item becomes a row of an
 * HTML table with the old value above the new one and either the target table->field or the reason
 * it cannot be written; every text is escaped with toHtmlEscaped before it goes into the markup.
 * AskWriteBack shows the box from WriteBackBox modally and turns the clicked button's role into
 * the answer.
 */
#include "WriteBackQuestion.h"

#include <QMessageBox>
#include <QPushButton>

namespace hostapp {
namespace {

QString Html(const std::string& text) { return QString::fromStdString(text).toHtmlEscaped(); }

// An empty value shows as an italic "(leer)", so it stands apart from a blank cell.
QString Shown(const std::string& value, bool iban) {
    if (value.empty()) return QStringLiteral("<i>(leer)</i>");
    if (!iban) return Html(value);
    // An IBAN in groups of four, as it stands on paper.
    QString grouped;
    const QString text = QString::fromStdString(value);
    // Steps through the value four characters at a time, escapes each group and joins the groups
    // with non-breaking spaces; a 22-character value gives groups of 4, 4, 4, 4, 4 and 2. This
    // grouping is used only when the item's label is exactly "IBAN".
    for (qsizetype i = 0; i < text.size(); i += 4)
        grouped += (i ? QStringLiteral("&nbsp;") : QString()) + text.mid(i, 4).toHtmlEscaped();
    return grouped;
}

}  // namespace

QString WriteBackTable(const WriteBackPlan& plan) {
    // The old value above the new one, so that two long IBANs side by side do not widen the
    // question beyond a small screen.
    QString html = QStringLiteral(
        "<table cellspacing=\"0\" cellpadding=\"3\" border=\"0\">"
        "<tr><th align=\"left\">Feld</th><th align=\"left\">Bisher / Neu</th>"
        "<th align=\"left\">Im Datensatz</th></tr>");
    // An item without a writable target shows its problem text in italics in the last column.
    for (const auto& item : plan.items)
        html += QStringLiteral("<tr><td>%1</td><td>%2<br><b>%3</b></td><td>%4</td></tr>")
                    .arg(Html(item.label), Shown(item.oldValue, item.label == "IBAN"),
                         Shown(item.newValue, item.label == "IBAN"),
                         item.Writable() ? Html(item.table + "->" + item.field)
                                         : QStringLiteral("<i>%1</i>").arg(Html(item.problem)));
    return html + QStringLiteral("</table>");
}

std::unique_ptr<QMessageBox> WriteBackBox(QWidget* parent, const WriteBackPlan& plan) {
    auto box = std::make_unique<QMessageBox>(parent);
    box->setObjectName(QStringLiteral("WriteBackQuestion"));
    box->setWindowTitle(QStringLiteral("Korrektur zurückschreiben"));
    box->setTextFormat(Qt::RichText);
    const QString source = Html(plan.source);
    // When no item can be written, the box only informs: its single OK is both the default and the
    // escape button, so every way of closing it counts as no.
    if (!plan.AnyWritable()) {
        box->setIcon(QMessageBox::Information);
        box->setText(QStringLiteral("<p>Die Korrektur gilt nur für diesen Eintrag; in den "
                                    "Datensatz, aus dem er stammt, kann sie nicht "
                                    "zurückgeschrieben werden:</p>") +
                     WriteBackTable(plan));
        auto* ok = box->addButton(QStringLiteral("&OK"), QMessageBox::AcceptRole);
        box->setDefaultButton(ok);
        box->setEscapeButton(ok);
        return box;
    }
    box->setIcon(QMessageBox::Question);
    box->setText(QStringLiteral("<p>Die Korrektur auch in den Datensatz der Tabelle '%1' "
                                "übernehmen, aus dem der Eintrag stammt? Sonst wird beim "
                                "nächsten Übernehmen wieder der alte Wert eingezogen.</p>")
                     .arg(source) +
                 WriteBackTable(plan));
    auto* yes = box->addButton(QStringLiteral("&Zurückschreiben"), QMessageBox::YesRole);
    auto* no = box->addButton(QStringLiteral("&Nur den Eintrag ändern"), QMessageBox::NoRole);
    box->setDefaultButton(yes);
    box->setEscapeButton(no);
    return box;
}

bool AskWriteBack(QWidget* parent, const WriteBackPlan& plan) {
    const auto box = WriteBackBox(parent, plan);
    box->exec();
    // AnyWritable is checked again, so the OK of the information box, which has AcceptRole, never
    // counts as yes; a box closed without a clicked button also gives false.
    return plan.AnyWritable() && box->clickedButton() &&
           box->buttonRole(box->clickedButton()) == QMessageBox::YesRole;
}

}  // namespace hostapp
