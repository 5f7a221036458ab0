#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::setup {

// A file's version resource, read once; its string values are looked up in the string table
// of the resource's first translation only.
class TVersionInfo {
public:
    explicit TVersionInfo(const char* fileName);

    // The resource's size in bytes; 0 or less when the file has none.
    std::int32_t size() const { return m_size; }

    // The value of a key of the string table; empty when it isn't there.
    std::string value(std::string_view keyName) const;
    // The value of a standard key by its index (8 is "ProductVersion"); empty for other indexes.
    std::string value(int keyIndex) const;

private:
    std::int32_t m_size = 0;
    std::vector<char> m_data;
};

} // namespace orv::setup
