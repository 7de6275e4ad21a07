// The node kinds of a compiled expression.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "hostdb/expr/Functions.h"
#include "hostdb/expr/Node.h"
#include "hostdb/expr/Operators.h"

namespace hostdb {
class TableImpl;
class Core;
}  // namespace hostdb

namespace hostdb::expr {

class Literal : public Node {
public:
    explicit Literal(host::Variant v) : value_(std::move(v)) {}
    host::Variant Eval(const EvalContext&) const override { return value_; }
    void RowFields(const TableDef&, std::vector<char>&) const override {}

private:
    host::Variant value_;
};

// Table->Field, resolved to the field's position when compiled. During a bulk read it
// reads the row being read when that row's table is the named one or has a field of the
// same name; otherwise it reads the named table's current record.
class FieldRef : public Node {
public:
    FieldRef(std::shared_ptr<TableImpl> table, int field);
    host::Variant Eval(const EvalContext& ctx) const override;
    void RowFields(const TableDef& table, std::vector<char>& used) const override;
    int DirectField(const TableDef& table) const override;

private:
    std::shared_ptr<TableImpl> table_;
    const TableDef* def_;
    int field_;
    std::string name_;
    mutable const TableDef* cachedFor_ = nullptr;
    mutable int cachedField_ = -1;
};

class Unary : public Node {
public:
    Unary(char op, NodePtr operand) : op_(op), operand_(std::move(operand)) {}
    host::Variant Eval(const EvalContext& ctx) const override;
    void RowFields(const TableDef& table, std::vector<char>& used) const override {
        operand_->RowFields(table, used);
    }

private:
    char op_;  // '-' or '!'
    NodePtr operand_;
};

class Binary : public Node {
public:
    Binary(BinaryOp op, NodePtr a, NodePtr b) : op_(op), a_(std::move(a)), b_(std::move(b)) {}
    host::Variant Eval(const EvalContext& ctx) const override;
    void RowFields(const TableDef& table, std::vector<char>& used) const override {
        a_->RowFields(table, used);
        b_->RowFields(table, used);
    }

private:
    BinaryOp op_;
    NodePtr a_, b_;
};

// AND / OR, evaluated from the left; the right side only when it decides the result.
class Logical : public Node {
public:
    Logical(bool isAnd, NodePtr a, NodePtr b) : and_(isAnd), a_(std::move(a)), b_(std::move(b)) {}
    host::Variant Eval(const EvalContext& ctx) const override;
    void RowFields(const TableDef& table, std::vector<char>& used) const override {
        a_->RowFields(table, used);
        b_->RowFields(table, used);
    }

private:
    bool and_;
    NodePtr a_, b_;
};

class IIf : public Node {
public:
    IIf(NodePtr c, NodePtr a, NodePtr b) : c_(std::move(c)), a_(std::move(a)), b_(std::move(b)) {}
    host::Variant Eval(const EvalContext& ctx) const override;
    void RowFields(const TableDef& table, std::vector<char>& used) const override {
        c_->RowFields(table, used);
        a_->RowFields(table, used);
        b_->RowFields(table, used);
    }

private:
    NodePtr c_, a_, b_;
};

class Call : public Node {
public:
    Call(const FunctionDef& fn, std::vector<NodePtr> args, Core& core)
        : fn_(fn), args_(std::move(args)), core_(core) {}
    host::Variant Eval(const EvalContext& ctx) const override;
    void RowFields(const TableDef& table, std::vector<char>& used) const override {
        for (const auto& a : args_) a->RowFields(table, used);
    }

private:
    const FunctionDef& fn_;
    std::vector<NodePtr> args_;
    Core& core_;
};

}  // namespace hostdb::expr
