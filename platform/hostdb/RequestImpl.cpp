/*
 * Holds a compiled expression tree with its text. Evaluation goes to the tree's root, and AsImpl
 * returns only objects of this class.
 */
#include "hostdb/RequestImpl.h"

#include "host/AutomationError.h"

namespace hostdb {

// The flags are ignored, and the tree is evaluated with an empty context.
host::Variant RequestImpl::Evaluate(int) { return root_->Eval({}); }

host::Variant RequestImpl::Eval(const expr::EvalContext& ctx) const { return root_->Eval(ctx); }

const RequestImpl& AsImpl(const host::Request& request) {
    if (auto* r = dynamic_cast<const RequestImpl*>(&request)) return *r;
    throw host::AutomationError(host::err::InvalidArgument, "hostdb",
                                "Die Abfrage stammt nicht von diesem Parser");
}

}  // namespace hostdb
