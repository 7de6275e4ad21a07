#include "hostdb/DatabaseImpl.h"

#include <filesystem>

#include "host/AutomationError.h"
#include "hostdb/PgConnection.h"
#include "hostdb/RequestImpl.h"
#include "hostdb/TableImpl.h"
#include "hostdb/expr/Compiler.h"

namespace hostdb {

int TablesImpl::Count() const { return static_cast<int>(core_.Cat().Tables().size()); }

host::TablePtr TablesImpl::Item(int index) {
    const auto& all = core_.Cat().Tables();
    if (index < 0 || index >= static_cast<int>(all.size()))
        throw host::AutomationError(host::err::ItemNotFound, "hostdb",
                                    "Keine Tabelle an Position " + std::to_string(index));
    return core_.Table(all[static_cast<size_t>(index)]);
}

host::TablePtr TablesImpl::Item(std::string_view name) { return core_.Table(name); }

bool TablesImpl::Exists(std::string_view name) const { return core_.Cat().Find(name) != nullptr; }

host::RequestPtr ParserImpl::CreateRequest(std::string_view expression, int) {
    constexpr size_t kKept = 256;
    std::string text(expression);
    if (compiledFor_ != core_.Cat().Generation() || compiled_.size() >= kKept) {
        compiled_.clear();
        compiledFor_ = core_.Cat().Generation();
    }
    auto it = compiled_.find(text);
    if (it == compiled_.end()) {
        std::shared_ptr<const expr::Node> root = expr::Compile(expression, core_);
        it = compiled_.emplace(text, std::move(root)).first;
    }
    return std::make_shared<RequestImpl>(std::move(text), it->second);
}

DatabaseImpl::DatabaseImpl(const std::string& file, bool create, bool rights)
    : core_(file, create, rights),
      tables_(core_),
      properties_(core_, PropertyScope::Database, "", true),
      private_(core_, PropertyScope::Private, core_.User(), false),
      parser_(core_),
      fileName_(PlaceOf(core_)) {}

// The add-on keeps its folders (exchange files, backups, the run's lock) beside the
// database file. A database on a server has no file: its folders are those of the folder
// the program was started in, under a name after the server's database, fixed when it is
// opened.
std::string DatabaseImpl::PlaceOf(Core& core) {
    std::error_code ec;
    if (PgConnection* server = core.Conn().Server()) {
        const auto here = std::filesystem::current_path(ec);
        return ((ec ? std::filesystem::path(".") : here) / server->Database()).string();
    }
    auto p = std::filesystem::absolute(core.File(), ec);
    return ec ? core.File() : p.lexically_normal().string();
}

std::string DatabaseImpl::DatabaseFileName() const { return fileName_; }

}  // namespace hostdb
