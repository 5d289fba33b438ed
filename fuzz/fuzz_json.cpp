// JSON text as a peer may answer it: read into the model, then written back in the system's readable
// form; malformed or too deep text is refused, never a crash.
#include "platform/json/Json.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using korva::json::Json;
    const Json value = Json::parse(data, data + size, nullptr, false);
    if (!value.is_discarded())
        korva::json::readableText(value);
    return 0;
}
