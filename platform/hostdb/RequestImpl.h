// A compiled request of the host parser.
#pragma once

#include <memory>
#include <string>

#include "host/Host.h"
#include "hostdb/expr/Node.h"

namespace hostdb {

class RequestImpl : public host::Request {
public:
    RequestImpl(std::string text, std::shared_ptr<const expr::Node> root)
        : text_(std::move(text)), root_(std::move(root)) {}
    host::Variant Evaluate(int flags = 0) override;
    const std::string& Text() const override { return text_; }
    host::Variant Eval(const expr::EvalContext& ctx) const;
    // See expr::Node::RowFields.
    void RowFields(const TableDef& table, std::vector<char>& used) const {
        root_->RowFields(table, used);
    }
    // See expr::Node::DirectField.
    int DirectField(const TableDef& table) const { return root_->DirectField(table); }

private:
    std::string text_;
    std::shared_ptr<const expr::Node> root_;  // compiled trees are shared (ParserImpl)
};

// The RequestImpl behind a host::Request; err::InvalidArgument for a foreign object.
const RequestImpl& AsImpl(const host::Request& request);

}  // namespace hostdb
