// The pain.008 (direct debits) and pain.001 (credit transfers) message of a file.
#pragma once

#include <functional>
#include <string>

#include "paylib/ChunkedOut.h"
#include "paylib/Model.h"

namespace paylib {

// Appends the transaction element of record (DrctDbtTxInf or CdtTrfTxInf) in format to out.
void AppendTransaction(std::string& out, PainFormat format, const Record& record);

// Hands the transactions of group, as AppendTransaction wrote them, to sink in pieces; false
// when they cannot be had complete or the sink refused one.
using GroupBody = std::function<bool(const Group& group, const TextSink& sink)>;

// Writes the XML document of file in its format to sink, in pieces, each group's transactions
// from body; false when the sink refused a piece or body failed. Groups without records are
// left out (a payment-information block needs at least one transaction).
bool WritePain(const SepaFile& file, const GroupBody& body, const TextSink& sink);

// The namespace name of a format, e.g. "pain.008.001.08".
const char* FormatName(PainFormat format);

}  // namespace paylib
