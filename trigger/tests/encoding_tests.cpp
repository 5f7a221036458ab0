/*
 * Pins the exact text a request is made of: how a value is encoded, how the URL is put together
 * from server, port and facts, and also what the usage text says. The functions are called
 * directly and compared with full strings, so a change in key order, separators or line breaks
 * makes a test fail.
 */
#include "core/scan_request.h"

#include <gtest/gtest.h>

#include <string>

namespace orv::trigger {
namespace {

struct Encoding {
    std::string bytes;
    std::string encoded;
};

class QueryValueEncoding : public testing::TestWithParam<Encoding> {};

TEST_P(QueryValueEncoding, EncodesByteByByte)
{
    EXPECT_EQ(encodeQueryValue(GetParam().bytes), GetParam().encoded);
}

// A space becomes a plus sign, so a real plus has to become %2B. Bytes from 0x80 up are encoded
// singly, whether or not they form valid UTF-8: 0xFC gives %FC. The length 4 is needed because
// that string starts with a zero byte, where a plain literal would end.
INSTANTIATE_TEST_SUITE_P(Table, QueryValueEncoding,
                         testing::Values(Encoding{"", ""}, Encoding{"AZaz09", "AZaz09"},
                                         Encoding{"!$'()*-.@_", "!$'()*-.@_"}, Encoding{"ACME CORP", "ACME+CORP"},
                                         Encoding{"&", "%26"}, Encoding{"%", "%25"}, Encoding{"+", "%2B"},
                                         Encoding{"=", "%3D"}, Encoding{"/:;?#~", "%2F%3A%3B%3F%23%7E"},
                                         Encoding{"ACME\\jdoe", "ACME%5Cjdoe"}, Encoding{"\"<>,", "%22%3C%3E%2C"},
                                         Encoding{std::string("\x00\x01\x1F\x7F", 4), "%00%01%1F%7F"},
                                         Encoding{"J\xFCrgen", "J%FCrgen"}, Encoding{"\x80\xFF", "%80%FF"},
                                         Encoding{"%USERDOMAIN%", "%25USERDOMAIN%25"}));

TEST(RequestUrl, CarriesTheKeysInOrder)
{
    const ScanFacts facts{"PC042", "ACME", "ACME CORP", "J\xFCrgen", "HQ"};
    EXPECT_EQ(buildRequestUrl("srv", kDefaultPort, facts),
              "http://srv:9524/normal?comp=PC042&domain=ACME&userdomain=ACME+CORP&user=J%FCrgen&site=HQ");
}

TEST(RequestUrl, LeavesOutWhatCouldNotBeHadButNeverTheDomain)
{
    const ScanFacts workgroupComputer{"PC042", "WORKGROUP", "PC042", "jdoe", std::nullopt};
    EXPECT_EQ(buildRequestUrl("srv", kDefaultPort, workgroupComputer),
              "http://srv:9524/normal?comp=PC042&domain=WORKGROUP&userdomain=PC042&user=jdoe");

    // The domain brings its ampersand along even when no comp comes before it, hence ?&domain=.
    const ScanFacts nothingButTheDomain{std::nullopt, "unknown", std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(buildRequestUrl("srv", kDefaultPort, nothingButTheDomain), "http://srv:9524/normal?&domain=unknown");

    // An empty value is not a missing one: its key stays with nothing after the equals sign, while
    // std::nullopt drops the key.
    const ScanFacts emptyValues{"", "", "", "", ""};
    EXPECT_EQ(buildRequestUrl("srv", kDefaultPort, emptyValues),
              "http://srv:9524/normal?comp=&domain=&userdomain=&user=&site=");
}

// A space in the server name stays a space, unlike one in a fact, which becomes a plus.
TEST(RequestUrl, TakesTheServerVerbatim)
{
    EXPECT_EQ(buildRequestUrl("scan server.acme.local", 8080,
                              ScanFacts{std::nullopt, "ACME", std::nullopt, std::nullopt, std::nullopt}),
              "http://scan server.acme.local:8080/normal?&domain=ACME");
}

TEST(UsageText, NamesTheFormsLineByLine)
{
#ifdef _WIN32
    const std::string br = "\r\n";
#else
    const std::string br = "\n";
#endif
    // The port is written out rather than taken from kDefaultPort, so a new number in the usage
    // text must be entered here too. No line break follows the last line.
    const std::string expected =
        "Orvalis client 3.5.2" + br + "https://orvalis.example/" + br + br + "Examples:" + br + "------------" + br
        + "orvtrigger \"servername\"" + br + "Default port = 9524" + br + br + "orvtrigger \"servername\" \"port\"" + br
        + "orvtrigger \"servername\" /showresult" + br + br + "use the /showresult switch for testing purposes." + br
        + "you will get a message back \"Succeeded\" or \"Failed\"";
    EXPECT_EQ(usageText(), expected);
}

} // namespace
} // namespace orv::trigger
