// The strict reader and the compact writer: every message with its position, nesting, the
// presence kinds and exact escapes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "server_records/board.hpp"
#include "server_records/json.hpp"

namespace zorv_server_api {
namespace {

// A record exercising the widths and presence kinds that the board pieces do not.
struct Probe {
    std::optional<std::int32_t> areaSize;
    std::int64_t big = 0;
    std::vector<std::int32_t> extras;
    double stars = 0.0;
    std::uint32_t count = 0;
    // The default is not zero, so a test can tell a kept default from a value that was merely
    // zeroed.
    std::int32_t level = 7;
    // Has no entry in kProbe, so reading and writing pass it by and it stays 0. This is why
    // messages speak of 6 elements although the struct has 7 members.
    std::size_t token = 0;
    friend bool operator==(const Probe&, const Probe&) = default;
    void serialize(std::string& out) const;
};

bool read_token(json::Reader& in, std::size_t& out) {
    return in.read_variant(out, {"Bearer"});
}

// The order differs from the struct on purpose of use: level stands before stars and count here
// but after them in Probe. The array form and the written text follow this table, while brace
// initialisation follows the struct.
constexpr auto kProbe = json::record<Probe>("Probe",
    json::nullable("areaSize", &Probe::areaSize),
    json::required("big", &Probe::big),
    json::empty_when_absent("extras", &Probe::extras),
    json::defaulted("level", &Probe::level),
    json::required("stars", &Probe::stars),
    json::required("count", &Probe::count));

// json::read<Probe> is given no table; this overload, found through its Probe argument, is what
// leads it to kProbe.
bool read_json(json::Reader& in, Probe& out) { return json::read_record(in, out, kProbe); }
void Probe::serialize(std::string& out) const { json::write_record(out, *this, kProbe); }

// One input and the exact message expected for it. In tables that mix accepted and refused inputs,
// an empty error means the input is accepted.
struct Case {
    const char* input;
    const char* error;
};

// Every syntax message, each at the place where reading stopped.
const Case kSyntax[] = {
    {"", "EOF while parsing a value at line 1 column 0"},
    {"{\"x\":", "EOF while parsing a value at line 1 column 5"},
    {"[1", "EOF while parsing a list at line 1 column 2"},
    {"{\"x\":1", "EOF while parsing an object at line 1 column 6"},
    {"{\"x", "EOF while parsing a string at line 1 column 3"},
    {"{\"x\" 1}", "expected `:` at line 1 column 6"},
    {"[1 2]", "expected `,` or `]` at line 1 column 4"},
    {"{\"x\":1 \"y\":2}", "expected `,` or `}` at line 1 column 8"},
    {"{\"x\":nul}", "expected ident at line 1 column 9"},
    {"{\"x\":}", "expected value at line 1 column 6"},
    {"\xEF\xBB\xBF{\"x\":1,\"y\":2}", "expected value at line 1 column 1"},
    {"{\"x\\q\":1}", "invalid escape at line 1 column 5"},
    {"{\"x\\u12g4\":1}", "invalid escape at line 1 column 9"},
    {"{\"x\":01}", "invalid number at line 1 column 7"},
    {"{\"x\":-a}", "invalid number at line 1 column 7"},
    {"{\"x\":1.}", "invalid number at line 1 column 8"},
    {"{\"x\":1e400,\"y\":0}", "number out of range at line 1 column 10"},
    {"{\"x\xFF\":1}", "invalid unicode code point at line 1 column 5"},
    {"{\"x\t\":1}", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 4"},
    {"{1:2}", "key must be a string at line 1 column 2"},
    {"{x:1}", "expected `\"` at line 1 column 2"},
    {"{\"\\udc00\":1}", "lone leading surrogate in hex escape at line 1 column 8"},
    {"{\"\\ud800\\u0041\":1}", "lone leading surrogate in hex escape at line 1 column 14"},
    {"{\"\\ud800x\":1}", "unexpected end of hex escape at line 1 column 9"},
    {"{\"x\":1,}", "trailing comma at line 1 column 8"},
    {"[1,2,]", "trailing comma at line 1 column 6"},
    {"[3,4,5]", "trailing characters at line 1 column 6"},
    {"{\"x\":1,\"y\":2} x", "trailing characters at line 1 column 15"},
    // Skipped values are held to the same grammar.
    {"{\"z\":[1,],\"x\":1,\"y\":2}", "trailing comma at line 1 column 9"},
    {"{\"z\":{\"a\" 1}}", "expected `:` at line 1 column 11"},
    {"{\"z\":tru}", "expected ident at line 1 column 9"},
};

// Every record message.
const Case kRecord[] = {
    {"{}", "missing field `x` at line 1 column 2"},
    {"{\"x\":1}", "missing field `y` at line 1 column 7"},
    {"{\"X\":1,\"y\":2}", "missing field `x` at line 1 column 13"},
    {"{\"x\":1,\"x\":1}", "duplicate field `x` at line 1 column 10"},
    {"{\"x\":null,\"x\":1}", "invalid type: null, expected i32 at line 1 column 9"},
    {"[3]", "invalid length 1, expected struct Position with 2 elements at line 1 column 3"},
    {"[]", "invalid length 0, expected struct Position with 2 elements at line 1 column 2"},
    {"null", "invalid type: null, expected struct Position at line 1 column 4"},
    {"\"3,4\"", "invalid type: string \"3,4\", expected struct Position at line 1 column 5"},
    {"true", "invalid type: boolean `true`, expected struct Position at line 1 column 4"},
    {"{\"x\":\"5\",\"y\":1}", "invalid type: string \"5\", expected i32 at line 1 column 8"},
    {"{\"x\":1.0,\"y\":1}", "invalid type: floating point `1.0`, expected i32 at line 1 column 8"},
    {"{\"x\":1e3,\"y\":1}", "invalid type: floating point `1000.0`, expected i32 at line 1 column 8"},
    {"{\"x\":[1],\"y\":1}", "invalid type: sequence, expected i32 at line 1 column 5"},
    {"{\"x\":{},\"y\":1}", "invalid type: map, expected i32 at line 1 column 5"},
    {"{\"x\":2147483648,\"y\":0}", "invalid value: integer `2147483648`, expected i32 at line 1 column 15"},
    {"{\"x\":-2147483649,\"y\":0}", "invalid value: integer `-2147483649`, expected i32 at line 1 column 16"},
    {"{\n  \"x\": 1,\n  \"x\": 2\n}", "duplicate field `x` at line 3 column 5"},
    {"{\"x\":1,\n\"y\"}", "expected `:` at line 2 column 4"},
};

// Columns count bytes from 1. In {"x":01} the 0 is byte 6 and the 1 that may not follow it is byte
// 7, hence column 7. Input that ends early reports the last byte read, so "[1" gives column 2 and
// an empty text gives column 0.
TEST(JsonRead, EverySyntaxMessageWithItsPosition) {
    for (const auto& c : kSyntax) {
        const auto got = read_position_json(c.input);
        // Asserted rather than expected, because error() may not be called on a result that holds
        // a value.
        ASSERT_FALSE(got.has_value()) << c.input;
        EXPECT_EQ(got.error(), c.error) << c.input;
    }
}

// The first fault met in reading order is the one reported: in {"x":null,"x":1} the null stops the
// read at column 9, before the second x is seen. Missing fields come to light at the closing
// bracket and are named in table order, so {} names x although y is absent too. Keys are
// case-sensitive, which makes X an unknown key and leaves x missing. A newline starts the column
// count afresh.
TEST(JsonRead, EveryRecordMessageWithItsPosition) {
    for (const auto& c : kRecord) {
        const auto got = read_position_json(c.input);
        ASSERT_FALSE(got.has_value()) << c.input;
        EXPECT_EQ(got.error(), c.error) << c.input;
    }
}

TEST(JsonRead, AcceptedFormsOfOneRecord) {
    const Position p{3, 4};
    for (const char* text : {
             "{\"x\":3,\"y\":4}",
             " \t\r\n{ \"y\" : 4 , \"x\" : 3 }\n",
             "[3,4]",
             "{\"\\u0078\":3,\"y\":4}",                      // an escaped key matches
             "{\"x\":3,\"y\":4,\"z\":{\"a\":[1,{\"b\":null}]},\"z\":\"again\"}",  // unknown keys repeat
             "{\"X\":\"unknown\",\"x\":3,\"y\":4}",
         }) {
        const auto got = read_position_json(text);
        ASSERT_TRUE(got.has_value()) << text << ": " << got.error();
        EXPECT_EQ(*got, p) << text;
    }
    EXPECT_EQ(read_position_json("{\"x\":-1,\"y\":300}").value(), (Position{-1, 300}));
    // Minus zero counts as an integer and reads as plain 0. The other number is the largest i32;
    // one more is refused in kRecord.
    EXPECT_EQ(read_position_json("{\"x\":-0,\"y\":2147483647}").value(), (Position{0, 2147483647}));
}

// A text in a skipped member is held to UTF-8 as a kept one is; its surrogate escapes and
// numbers in skipped members are not looked at closer than the grammar needs.
TEST(JsonRead, SkippedValuesAreUtf8) {
    // The wrapper puts 17 bytes before each input, so an opening quote is byte 18. For "\xFF" the
    // bad byte is 19 and the closing quote 20, and column 20 is reported: the error names the end
    // of the string, not the bad byte. The last entries are accepted here although a kept value
    // would fail on some of them, such as 1e400, which is out of range as x in kSyntax.
    const Case cases[] = {
        {"\"\xFF\"", "invalid unicode code point at line 1 column 20"},
        {"\"\x80\"", "invalid unicode code point at line 1 column 20"},
        {"\"\xC0\x80\"", "invalid unicode code point at line 1 column 21"},          // overlong
        {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 22"},      // a surrogate
        {"\"\xF4\x90\x80\x80\"", "invalid unicode code point at line 1 column 23"},  // past U+10FFFF
        {"\"ab\xE2\x82\"", "invalid unicode code point at line 1 column 23"},        // cut short
        {"\"\xE2\x82\\n\"", "invalid unicode code point at line 1 column 23"},     // cut by an escape
        {"\"\\n\xFF\\n\"", "invalid unicode code point at line 1 column 24"},     // between escapes
        {"[1,{\"a\":[\"\xFF\"]}]", "invalid unicode code point at line 1 column 29"},
        {"\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\"", ""},
        {"\"\\udc00\"", ""},
        {"\"\\ud800\\u0041\"", ""},
        {"1e400", ""},
        {"-123456789012345678901234567890.5", ""},
    };
    for (const auto& c : cases) {
        // Both required fields come first with valid values, so a failure can stem only from the
        // skipped z.
        const std::string text = std::string("{\"x\":1,\"y\":2,\"z\":") + c.input + "}";
        const auto got = read_position_json(text);
        // Success is mapped to an empty text, which lets one comparison serve accepted and refused
        // inputs.
        EXPECT_EQ(got ? std::string() : got.error(), c.error) << c.input;
    }
}

// The outer object is level 1, so levels - 1 arrays go inside it: nested(127, "") holds 126 of
// them. levels must be at least 1, since a negative count would turn into a huge size in the cast.
std::string nested(int levels, const char* inner) {
    // An unknown key holding arrays nested inside the outermost object.
    std::string text = "{\"x\":1,\"y\":2,\"deep\":";
    text.append(static_cast<std::size_t>(levels - 1), '[');
    text += inner;
    text.append(static_cast<std::size_t>(levels - 1), ']');
    text += '}';
    return text;
}

TEST(JsonRead, NestsAtMost127Levels) {
    EXPECT_TRUE(read_position_json(nested(127, "")).has_value());
    const auto too_deep = read_position_json(nested(128, ""));
    ASSERT_FALSE(too_deep.has_value());
    // The text before the arrays is 20 bytes long, and level 128 is opened by the 127th bracket,
    // so the limit is hit at 20 + 127 = 147. A deeper input gives the same column because reading
    // stops at that same bracket.
    EXPECT_EQ(too_deep.error(), "recursion limit exceeded at line 1 column 147");
    // Deep input stops at the limit instead of exhausting the stack.
    EXPECT_EQ(read_position_json(nested(200000, "")).error(),
              "recursion limit exceeded at line 1 column 147");
    // Lists and records count levels alike.
    EXPECT_TRUE(json::read<std::vector<std::vector<std::vector<Position>>>>("[[[{\"x\":1,\"y\":2}]]]").has_value());
    // The third bracket opens a Position in its array form, so the fourth stands where x is due
    // and fails on its type rather than on depth. The column is that of the byte before the
    // offending bracket.
    EXPECT_EQ(json::read<std::vector<std::vector<Position>>>("[[[[]]]]").error(),
              "invalid type: sequence, expected i32 at line 1 column 3");
}

TEST(JsonRead, PresenceKinds) {
    // Nullable: present, null allowed; absent is missing. Defaulted: absent keeps the default.
    const auto probe = json::read<Probe>("{\"areaSize\":null,\"big\":4294967296,\"stars\":4.5,\"count\":4294967295}");
    ASSERT_TRUE(probe.has_value()) << probe.error();
    EXPECT_EQ(probe->areaSize, std::nullopt);
    // This value is 2^32, one more than 32 unsigned bits can hold, so it shows that big is read at
    // full width. The count checked next is the largest u32.
    EXPECT_EQ(probe->big, 4294967296);
    EXPECT_EQ(probe->count, 4294967295u);
    EXPECT_EQ(probe->level, 7);
    EXPECT_TRUE(probe->extras.empty());
    // The empty areaSize and the empty extras are left out, while level is written even though it
    // still has its default. The order is that of kProbe, with level before stars.
    EXPECT_EQ(json::write(*probe), "{\"big\":4294967296,\"level\":7,\"stars\":4.5,\"count\":4294967295}");

    // The edges of each presence kind and width. A list that may be absent still refuses null, and
    // 1e2 is a floating point number even though its value is whole, so it does not fit an integer
    // field. In the array form, [1,2] fails because stars and count have no default; a seventh
    // element is reported as trailing, at its own column.
    const Case failures[] = {
        {"{\"big\":1,\"stars\":1,\"count\":1}", "missing field `areaSize` at line 1 column 29"},
        {"{\"areaSize\":1,\"big\":1,\"extras\":null,\"stars\":1,\"count\":1}",
         "invalid type: null, expected a sequence at line 1 column 35"},
        {"{\"areaSize\":1,\"big\":9223372036854775808,\"stars\":1,\"count\":1}",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 39"},
        {"{\"areaSize\":1,\"big\":1,\"stars\":1,\"count\":-1}",
         "invalid value: integer `-1`, expected u32 at line 1 column 42"},
        {"{\"areaSize\":1,\"big\":1,\"stars\":true,\"count\":1}",
         "invalid type: boolean `true`, expected f64 at line 1 column 34"},
        {"{\"areaSize\":1,\"big\":1e2,\"stars\":1,\"count\":1}",
         "invalid type: floating point `100.0`, expected i64 at line 1 column 23"},
        // The array form: defaulted fields may be cut off, the others may not.
        {"[1,2]", "invalid length 2, expected struct Probe with 6 elements at line 1 column 5"},
        {"[1,2,[],3,4.0,5,6]", "trailing characters at line 1 column 17"},
    };
    for (const auto& c : failures) {
        const auto got = json::read<Probe>(c.input);
        ASSERT_FALSE(got.has_value()) << c.input;
        EXPECT_EQ(got.error(), c.error) << c.input;
    }
    // The input follows kProbe and the expected value follows the struct, so the numbers look
    // swapped: the fourth element, 3, is level, which comes sixth in the braces, and the last 0
    // there is token.
    EXPECT_EQ(json::read<Probe>("[null,9223372036854775807,[1,2],3,-1.5e-3,0]").value(),
              (Probe{std::nullopt, 9223372036854775807, {1, 2}, -0.0015, 0, 3, 0}));
    // The lowest i64 is accepted, and so is 1e-400, too small for a double; overflow such as 1e400
    // is an error, but underflow is not.
    EXPECT_TRUE(json::read<Probe>("{\"areaSize\":1,\"big\":-9223372036854775808,\"stars\":1e-400,\"count\":0}").has_value());
}

TEST(JsonRead, EnumerationsProperReadOnlyTheirNames) {
    const auto one = [](const char* text) {
        json::Reader in(text);
        // Starts at 99, which is no valid index, so a result of "0" proves that read_variant
        // stored it.
        std::size_t v = 99;
        // finish() runs only when the variant was read, so the fault returned is the one from the
        // step that failed.
        if (!in.read_variant(v, {"Bearer"}) || !in.finish()) return in.fault().text();
        return std::to_string(v);
    };
    EXPECT_EQ(one("\"Bearer\""), "0");
    // Names are matched by exact case. The column is that of the closing quote: six letters
    // between two quotes make 8.
    EXPECT_EQ(one("\"bearer\""), "unknown variant `bearer`, expected `Bearer` at line 1 column 8");
    EXPECT_EQ(one("5"), "invalid type: integer `5`, expected variant identifier at line 1 column 1");
    json::Reader in("\"alphabetical\"");
    std::size_t v = 0;
    // The list of names in the message depends on its length: one name stands alone, two are
    // joined by "or", and three follow "one of". The extra description "a sort key" does not
    // appear when a text matches no name.
    EXPECT_FALSE(in.read_variant(v, {"stars", "health", "move"}, "a sort key"));
    EXPECT_EQ(in.fault().text(),
              "unknown variant `alphabetical`, expected one of `stars`, `health`, `move` at line 1 column 14");
    json::Reader two("\"c\"");
    EXPECT_FALSE(two.read_variant(v, {"a", "b"}));
    // The message member lacks the position; it is text() that adds the line and column.
    EXPECT_EQ(two.fault().message, "unknown variant `c`, expected `a` or `b`");
    (void)read_token;
}

TEST(JsonWrite, EscapesEveryAsciiByteAndKeepsOtherText) {
    std::string all;
    // Runs from 0 to 0x7f, so the string contains a NUL byte; std::string keeps its length apart,
    // and the writer must not stop there. Of these bytes only the controls below 0x20, the quote
    // and the backslash are escaped, with lowercase hex where no short escape is used. The slash
    // and 0x7f pass through as they are.
    for (int c = 0; c < 0x80; ++c) all += static_cast<char>(c);
    const std::string expected =
        "\"\\u0000\\u0001\\u0002\\u0003\\u0004\\u0005\\u0006\\u0007\\b\\t\\n\\u000b\\f\\r\\u000e\\u000f"
        "\\u0010\\u0011\\u0012\\u0013\\u0014\\u0015\\u0016\\u0017\\u0018\\u0019\\u001a\\u001b\\u001c\\u001d\\u001e\\u001f"
        " !\\\"#$%&'()*+,-./0123456789:;<=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\\\]^_`abcdefghijklmnopqrstuvwxyz{|}~\x7f\"";
    std::string out;
    json::write_string(out, all);
    EXPECT_EQ(out, expected);
    EXPECT_EQ(json::read<std::string>(out).value(), all);

    const std::string text = "Zoë’s “bot” 🤖 / ünïcode";
    // write_string appends, so the earlier result has to be cleared first.
    out.clear();
    json::write_string(out, text);
    EXPECT_EQ(out, "\"" + text + "\"");
    // Reading takes more forms than writing produces: the two surrogate escapes join into one
    // character, and an escaped slash is accepted although the writer leaves slashes bare.
    EXPECT_EQ(json::read<std::string>("\"\\u00e9\\ud83e\\udd16\\/\"").value(), "é🤖/");
}

// The text a run of plain bytes leaves before its first escape, and texts past the short
// form's length, each appended after what the output already holds.
TEST(JsonWrite, PlainRunsAndLongTextsAppendWhole) {
    const std::string long_plain(200, 'k');
    const struct {
        std::string text, written;
    } cases[] = {
        {"ab\"cd", "\"ab\\\"cd\""},
        {"tail\n", "\"tail\\n\""},
        {long_plain, "\"" + long_plain + "\""},
        {long_plain + "\\", "\"" + long_plain + "\\\\\""},
        {"", "\"\""},
    };
    for (const auto& c : cases) {
        // The output begins with text already in it, so a writer that overwrote or measured from
        // the start of the string would be caught.
        std::string out = "[1,";
        json::write_string(out, c.text);
        EXPECT_EQ(out, "[1," + c.written) << c.text;
        EXPECT_EQ(json::read<std::string>(c.written).value(), c.text);
    }
}

TEST(JsonWrite, NumbersAndLists) {
    std::string out;
    json::write_value(out, std::vector<std::int32_t>{-1, 0, 2147483647, -2147483647 - 1});
    json::write_value(out, std::vector<bool>{true, false});
    json::write_value(out, std::vector<std::string>{});
    // The lowest value is spelled as a subtraction because 9223372036854775808 on its own does not
    // fit a signed 64-bit integer.
    json::write_value(out, std::int64_t{-9223372036854775807 - 1});
    // The four writes land in one string with nothing between them: write_value adds no separator,
    // so commas between values are up to the caller.
    EXPECT_EQ(out, "[-1,0,2147483647,-2147483648][true,false][]-9223372036854775808");
    // Compared with exact equality, so the written text must have enough digits to give back the
    // very same double, for very large, very small and whole values alike.
    for (const double d : {0.1, 4.5, 1e300, -2.5e-300, 3.0}) {
        const auto back = json::read<double>(json::write(d));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(*back, d);
    }
}

TEST(JsonWrite, PrettyForm) {
    // Each level indents by two spaces, and empty lists and objects stay on one line. The text
    // under "key" contains a comma, escaped quotes and a closing brace, which must be copied
    // through without being taken for structure; the raw literal leaves its backslashes to JSON.
    EXPECT_EQ(json::pretty(R"({"a":1,"b":{"key":"x,\"y\"}","highest_first":false},"c":[],"d":{},"e":[1,[2]]})"),
              "{\n"
              "  \"a\": 1,\n"
              "  \"b\": {\n"
              "    \"key\": \"x,\\\"y\\\"}\",\n"
              "    \"highest_first\": false\n"
              "  },\n"
              "  \"c\": [],\n"
              "  \"d\": {},\n"
              "  \"e\": [\n"
              "    1,\n"
              "    [\n"
              "      2\n"
              "    ]\n"
              "  ]\n"
              "}");
}

}  // namespace
}  // namespace zorv_server_api
