/*
 * Keeps one owner's properties of one scope as rows of _kal_properties and mirrors them in a list
 * in memory. The collection reads all of its rows the first time it is used, in id order, and
 * finds a name by comparing folded forms. Add, Store and Remove first write to the database and
 * then change the list. PropertyImpl sends SetValue and Delete back through its collection. A
 * deleted property is marked and moved aside, so any later use of it raises ItemNotFound.
 */
#include "hostdb/PropertiesImpl.h"

#include <algorithm>

#include "host/AutomationError.h"
#include "hostdb/Codec.h"
#include "hostdb/Core.h"
#include "hostdb/Names.h"

namespace hostdb {
namespace {

// Used by CheckName and Exists: a name of 31 characters makes Add and Item raise, while Exists
// just answers false.
constexpr size_t kMaxName = 30;

[[noreturn]] void Gone(std::string_view name) {
    throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                "Die Eigenschaft '" + std::string(name) + "' existiert nicht");
}

void CheckName(std::string_view name) {
    if (name.empty() || name.size() > kMaxName)
        throw host::AutomationError(
            host::err::InvalidArgument, "hostdb",
            "Ungültiger Eigenschaftsname '" + std::string(name) + "' (1 bis 30 Zeichen)");
}

}  // namespace

host::Variant PropertyImpl::Value() const {
    // Once deleted, a property raises here instead of handing back its last value.
    if (deleted_) Gone(name_);
    return value_;
}

void PropertyImpl::SetValue(const host::Variant& value) {
    if (deleted_) Gone(name_);
    // Store writes the row before it sets value_, so a failed update leaves the old value in
    // memory.
    owner_.Store(*this, value);
}

void PropertyImpl::Delete() {
    if (deleted_) Gone(name_);
    owner_.Remove(*this);
}

PropertiesImpl::PropertiesImpl(Core& core, PropertyScope scope, std::string owner, bool needsRights)
    : core_(core), scope_(scope), owner_(std::move(owner)), needsRights_(needsRights) {}

void PropertiesImpl::Load() const {
    // Rows are read only once; later changes come in through Add, Store and Remove.
    if (loaded_) return;
    auto& st = core_.Conn().Cached(
        "SELECT id, name, kind, value FROM _kal_properties WHERE scope = ? AND owner = ? "
        "ORDER BY id");
    st.Bind(1, static_cast<std::int64_t>(scope_)).Bind(2, owner_);
    // Load is const, but each PropertyImpl needs a non-const owner for its later writes.
    auto* self = const_cast<PropertiesImpl*>(this);
    while (st.Step())
        items_.push_back(
            std::make_unique<PropertyImpl>(*self, st.Int(0), st.Text(1), ReadAny(st, 2, 3)));
    // Resets the cached statement so that its next user starts from the first row.
    st.Reset();
    loaded_ = true;
}

PropertyImpl* PropertiesImpl::Find(std::string_view name) const {
    Load();
    // The search is linear, with each stored name folded again; it returns null when nothing
    // matches.
    const std::string key = Fold(name);
    for (auto& p : items_)
        if (Fold(p->name_) == key) return p.get();
    return nullptr;
}

int PropertiesImpl::Count() const {
    Load();
    return static_cast<int>(items_.size());
}

host::Property& PropertiesImpl::Item(int index) {
    Load();
    if (index < 0 || index >= static_cast<int>(items_.size()))
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Keine Eigenschaft an Position " + std::to_string(index));
    return *items_[static_cast<size_t>(index)];
}

host::Property& PropertiesImpl::Item(std::string_view name) {
    CheckName(name);
    if (PropertyImpl* p = Find(name)) return *p;
    // Gone always throws, so nothing is returned after it.
    Gone(name);
}

bool PropertiesImpl::Exists(std::string_view name) const {
    // Length is checked first, so an overlong name gives false here rather than the
    // InvalidArgument from CheckName.
    return name.size() <= kMaxName && Find(name) != nullptr;
}

void PropertiesImpl::CheckWrite() const {
    if (needsRights_) core_.RequireRights();
}

void PropertiesImpl::Add(std::string_view name, const host::Variant& value) {
    CheckName(name);
    CheckWrite();
    // A duplicate is any name whose folded form matches an existing one.
    if (Find(name))
        throw host::AutomationError(
            host::err::InvalidArgument, "hostdb",
            "Die Eigenschaft '" + std::string(name) + "' existiert bereits");
    // ReturningId is appended so that a server reports the new id for LastInsertRowid.
    auto& st = core_.Conn().Cached(
        "INSERT INTO _kal_properties(scope, owner, name, name_key, kind, value) "
        "VALUES(?,?,?,?,?,?)" +
        core_.Conn().Sql().ReturningId("id"));
    st.Bind(1, static_cast<std::int64_t>(scope_)).Bind(2, owner_).Bind(3, name);
    // name_key holds the folded form that lookups compare.
    st.Bind(4, Fold(name));
    BindAny(st, 5, 6, value);
    st.Run();
    // The new property goes to the end, which keeps the list in the same id order that Load gives.
    items_.push_back(std::make_unique<PropertyImpl>(*this, core_.Conn().LastInsertRowid(),
                                                    std::string(name), value));
}

void PropertiesImpl::Store(PropertyImpl& p, const host::Variant& value) {
    CheckWrite();
    auto& st = core_.Conn().Cached("UPDATE _kal_properties SET kind = ?, value = ? WHERE id = ?");
    BindAny(st, 1, 2, value);
    st.Bind(3, p.id_);
    st.Run();
    p.value_ = value;
}

void PropertiesImpl::Remove(PropertyImpl& p) {
    CheckWrite();
    core_.Conn().Cached("DELETE FROM _kal_properties WHERE id = ?").Bind(1, p.id_).Run();
    // The flag is set before the move, so a reference kept by a caller raises on its next use.
    p.deleted_ = true;
    auto it = std::find_if(items_.begin(), items_.end(), [&](auto& q) { return q.get() == &p; });
    if (it != items_.end()) {
        removed_.push_back(std::move(*it));
        items_.erase(it);
    }
}

}  // namespace hostdb
