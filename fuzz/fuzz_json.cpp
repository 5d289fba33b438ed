// JSON text as a peer may answer it: read into the model by the system's bounded reader, then
// written back in the readable form; malformed or too deep text is refused with an error, never a
// crash.
#include "platform/json/Json.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        const korva::json::Json value =
            korva::json::parse(std::string_view(reinterpret_cast<const char*>(data), size));
        korva::json::readableText(value);
    } catch (const korva::json::Error&) {
    }
    return 0;
}
