// SQL text as a hostile peer or user may write it: the tokenizer and the Oracle-to-SQLite rewriter
// refuse it with an Oracle error or rewrite it, and never read or write outside their buffers.
#include "database/EngineApi.h"
#include "database/OracleDialect.h"
#include "database/SqlTokenizer.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const auto tokens = korva::engine::sql::tokenize(text);
        korva::engine::sql::matchParentheses(tokens);
    } catch (const korva::engine::OracleError&) {
    }
    try {
        korva::engine::dialect::rewrite(text, [](const QString& column) { return column.startsWith(u'D'); });
    } catch (const korva::engine::OracleError&) {
    }
    return 0;
}
