// The game's language file: every key that is a string in the file is that text, everything
// else is empty; a file that is not a JSON object leaves every text empty and says why.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "FuzzCheck.h"
#include "localisation/lang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const localisation::lang record = localisation::lang::FromJson(text, &error);
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  const bool usable = !document.is_discarded() && document.is_object();
  ZUMI_FUZZ_CHECK(error.empty() == usable);
  if (!usable) return 0;
  for (auto it = document.begin(); it != document.end(); ++it) {
    const std::string* field = record.Find(it.key());
    if (field && it->is_string()) ZUMI_FUZZ_CHECK(*field == it->get_ref<const std::string&>());
    if (field && !it->is_string()) ZUMI_FUZZ_CHECK(field->empty());
  }
  return 0;
}
