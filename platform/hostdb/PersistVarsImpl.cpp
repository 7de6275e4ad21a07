#include "hostdb/PersistVarsImpl.h"

#include "host/AutomationError.h"
#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/Names.h"

namespace hostdb {

void PersistVarImpl::SetValue(const host::Variant& value) {
    auto& st = core_.Conn().Cached("UPDATE _kal_vars SET kind = ?, value = ? WHERE id = ?");
    BindAny(st, 1, 2, value);
    st.Bind(3, id_).Run();
    value_ = value;
}

void PersistVarImpl::SetProtected(bool on) {
    core_.RequireRights();
    core_.Conn()
        .Cached("UPDATE _kal_vars SET protected = ? WHERE id = ?")
        .Bind(1, static_cast<std::int64_t>(on))
        .Bind(2, id_)
        .Run();
    protected_ = on;
}

void PersistVarsImpl::Load() {
    if (loaded_) return;
    auto& st =
        core_.Conn().Cached("SELECT id, name, kind, value, protected FROM _kal_vars ORDER BY id");
    while (st.Step())
        items_.push_back(std::make_unique<PersistVarImpl>(core_, st.Int(0), st.Text(1),
                                                          ReadAny(st, 2, 3), st.Int(4) != 0));
    st.Reset();
    loaded_ = true;
}

PersistVarImpl* PersistVarsImpl::Find(std::string_view name) {
    Load();
    const std::string key = Fold(name);
    for (auto& v : items_)
        if (Fold(v->Name()) == key) return v.get();
    return nullptr;
}

host::PersistVar& PersistVarsImpl::Item(std::string_view name) {
    if (auto* v = Find(name)) return *v;
    throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                "Die Variable '" + std::string(name) + "' existiert nicht");
}

void PersistVarsImpl::Add(std::string_view name, const host::Variant& value,
                          std::string_view table) {
    if (name.empty() || name.size() > 255)
        throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                    "Ungültiger Variablenname '" + std::string(name) + "'");
    if (Find(name))
        throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                    "Die Variable '" + std::string(name) + "' existiert bereits");
    if (!table.empty() && !core_.Cat().Find(table))
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Unbekannte Tabelle '" + std::string(table) + "'");
    auto& st = core_.Conn().Cached(
        "INSERT INTO _kal_vars(name, name_key, kind, value, table_name) VALUES(?,?,?,?,?)" +
        core_.Conn().Sql().ReturningId("id"));
    st.Bind(1, name).Bind(2, Fold(name));
    BindAny(st, 3, 4, value);
    st.Bind(5, table).Run();
    items_.push_back(std::make_unique<PersistVarImpl>(core_, core_.Conn().LastInsertRowid(),
                                                      std::string(name), value, false));
}

}  // namespace hostdb
