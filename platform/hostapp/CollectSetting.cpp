/*
 * Reads a source table's setting property, splits it at tabs into fields and copies fifteen of
 * them into the expressions of the collection step. It also tells whether a table has such a
 * property at all. A missing or short setting returns a German message and leaves `e` untouched,
 * so callers must check for an empty result before using `e`.
 */
#include "CollectSetting.h"

#include <utility>

#include "debitlist/TableSetting.h"

namespace hostapp {

namespace debitlist = kmdta::debitlist;

using debitlist::SettingPos;
using hostdb::collect::Expressions;

std::string ReadCollectExpressions(host::Database& db, const std::string& table, Expressions& e) {
    auto t = db.GetTables().Item(table);
    auto& props = t->GetProperties();
    if (!props.Exists(debitlist::kSettingProperty))
        return "Die Tabelle '" + t->Name() +
               "' hat keine Tabelleneinstellung. Legen Sie sie im Einstellungsdialog an (kmdta "
               "settings DB --database-rights) oder mit kmdta settings DB --set.";
    const auto f =
        debitlist::SplitTableSetting(props.Item(debitlist::kSettingProperty).Value().ToText());
    // Only settings with too few fields are refused; extra fields are ignored. The indexing below
    // stays within `f` as long as every position used lies below kSettingFields.
    if (f.size() < debitlist::kSettingFields)
        return "Die Tabelleneinstellung von '" + t->Name() + "' hat nur " +
               std::to_string(f.size()) +
               " von 21 Feldern. Ergänzen Sie IBAN, BIC und die "
               "Mandatsangaben im Einstellungsdialog oder mit kmdta settings DB --set.";
    e.table = t->Name();
    // Each entry pairs an Expressions member with the field position it comes from; setting fields
    // not listed here are not read.
    const std::pair<std::string Expressions::*, SettingPos> kMap[] = {
        {&Expressions::zahler, debitlist::posZahler},
        {&Expressions::betrag, debitlist::posBetrag},
        {&Expressions::ersteZeile, debitlist::posErsteZeile},
        {&Expressions::zweitZeile, debitlist::posZweitZeile},
        {&Expressions::iban, debitlist::posIBAN},
        {&Expressions::bic, debitlist::posBIC},
        {&Expressions::mandat, debitlist::posMandat},
        {&Expressions::beschreibung, debitlist::posBeschreibung},
        {&Expressions::art, debitlist::posArt},
        {&Expressions::typ, debitlist::posTyp},
        {&Expressions::status, debitlist::posStatus},
        {&Expressions::unterschrift, debitlist::posUnterschrift},
        {&Expressions::startdatum, debitlist::posStartdatum},
        {&Expressions::letzteVerwendung, debitlist::posLetzteVerwendung},
        {&Expressions::ausfuehrungsdatum, debitlist::posAusfuehrungsdatum},
    };
    for (const auto& [member, pos] : kMap) e.*member = f[static_cast<size_t>(pos)];
    return {};
}

bool HasTableSetting(host::Database& db, const std::string& table) {
    auto t = db.GetTables().Item(table);
    // HasProperties is checked first, so GetProperties is called only on a table that has
    // properties.
    return t->HasProperties() && t->GetProperties().Exists(debitlist::kSettingProperty);
}

}  // namespace hostapp
