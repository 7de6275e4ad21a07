// The parser's persistent variables: named values in "_kal_vars" with a Protected marker
// and an optional table binding, names matched without regard to case.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/Host.h"

namespace hostdb {

class Core;

class PersistVarImpl : public host::PersistVar {
public:
    PersistVarImpl(Core& core, std::int64_t id, std::string name, host::Variant value,
                   bool isProtected)
        : core_(core),
          id_(id),
          name_(std::move(name)),
          value_(std::move(value)),
          protected_(isProtected) {}
    std::string Name() const override { return name_; }
    host::Variant Value() const override { return value_; }
    void SetValue(const host::Variant& value) override;
    bool Protected() const override { return protected_; }
    // Administration: sets the marker (needs database rights).
    void SetProtected(bool on);

private:
    Core& core_;
    std::int64_t id_;
    std::string name_;
    host::Variant value_;
    bool protected_;
};

class PersistVarsImpl : public host::PersistVars {
public:
    explicit PersistVarsImpl(Core& core) : core_(core) {}
    host::PersistVar& Item(std::string_view name) override;
    void Add(std::string_view name, const host::Variant& value,
             std::string_view table = {}) override;
    PersistVarImpl* Find(std::string_view name);

private:
    void Load();
    Core& core_;
    bool loaded_ = false;
    std::vector<std::unique_ptr<PersistVarImpl>> items_;
};

}  // namespace hostdb
