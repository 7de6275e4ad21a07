// Database, table and private properties: named values in "_kal_properties", one scope
// per kind and owner, names of at most 30 characters matched without regard to case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

namespace hostdb {

class Core;

enum class PropertyScope { Database = 0, Table = 1, Private = 2 };

class PropertiesImpl;

class PropertyImpl : public host::Property {
public:
    PropertyImpl(PropertiesImpl& owner, std::int64_t id, std::string name, host::Variant value)
        : owner_(owner), id_(id), name_(std::move(name)), value_(std::move(value)) {}
    std::string Name() const override { return name_; }
    host::Variant Value() const override;
    void SetValue(const host::Variant& value) override;
    void Delete() override;

private:
    friend class PropertiesImpl;
    PropertiesImpl& owner_;
    std::int64_t id_;
    std::string name_;
    host::Variant value_;
    bool deleted_ = false;
};

class PropertiesImpl : public host::Properties {
public:
    // `needsRights`: writes raise err::NoRights unless the database has database rights.
    PropertiesImpl(Core& core, PropertyScope scope, std::string owner, bool needsRights);

    int Count() const override;
    host::Property& Item(int index) override;
    host::Property& Item(std::string_view name) override;
    bool Exists(std::string_view name) const override;
    void Add(std::string_view name, const host::Variant& value) override;

private:
    friend class PropertyImpl;
    void Load() const;
    PropertyImpl* Find(std::string_view name) const;
    void CheckWrite() const;
    void Store(PropertyImpl& p, const host::Variant& value);
    void Remove(PropertyImpl& p);

    Core& core_;
    PropertyScope scope_;
    std::string owner_;
    bool needsRights_;
    mutable bool loaded_ = false;
    mutable std::vector<std::unique_ptr<PropertyImpl>> items_;
    // Deleted properties stay alive here, so that a reference held by a caller stays valid.
    std::vector<std::unique_ptr<PropertyImpl>> removed_;
};

}  // namespace hostdb
