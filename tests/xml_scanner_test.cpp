// The XML scanner's events for tags, names and quoted values of every length
// (short ones are walked, long ones searched eight bytes at a time), and the
// same events whatever point a chunk ends at.
#include "import/xml/xml_scanner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace lpr {
namespace {

// Writes each event as text: <name attr=value ...> for a start tag (a
// trailing "/" when self-closing), </name> for an end tag, [text] for text.
struct EventLog {
  std::string log;
  void startElement(std::string_view name, const XmlAttributes& attributes, bool selfClosing) {
    log += "<" + std::string(name);
    attributes.forEach([&](std::string_view attribute, std::string_view value) {
      log += " " + std::string(attribute) + "=" + std::string(value);
    });
    log += selfClosing ? "/>" : ">";
  }
  void endElement(std::string_view name) { log += "</" + std::string(name) + ">"; }
  void text(std::string_view raw, bool /*isCdata*/) { log += "[" + std::string(raw) + "]"; }
};

std::string scanWhole(std::string_view xml) {
  EventLog events;
  scanXml(xml, true, events);
  return events.log;
}

// The first `split` bytes as one chunk, then the rest after what it left.
std::string scanSplit(std::string_view xml, std::size_t split) {
  EventLog events;
  const std::size_t used = scanXml(xml.substr(0, split), false, events);
  scanXml(xml.substr(used), true, events);
  return events.log;
}

TEST(XmlScanner, TagsNamesAndValuesOfEveryLengthGiveTheSameEventsAtEverySplit) {
  const std::string longValue(40, 'v');
  const struct {
    std::string xml;
    std::string events;
  } cases[] = {
      {"<c r=\"A1\" t=\"s\"><v>3</v></c>", "<c r=A1 t=s><v>[3]</v></c>"},
      {"<table:table-cell office:value-type=\"string\" calcext:value-type=\"string\"><text:p>Juan</text:p>"
       "</table:table-cell>",
       "<table-cell value-type=string value-type=string><p>[Juan]</p></table-cell>"},
      // A '>' or the other quote inside a long value does not end the tag.
      {"<table:table-cell office:string-value=\"" + longValue + "'>" + longValue + "\" x='\">'/>",
       "<table-cell string-value=" + longValue + "'>" + longValue + " x=\">/></table-cell>"},
      // White space of every kind ends names; an end tag may have it before '>'.
      {"<table:table-row\ttable:number-rows-repeated\n=\r\"3\" ></table:table-row  >",
       "<table-row number-rows-repeated=3></table-row>"},
      {"<table:covered-table-cell/><text:line-break />",
       "<covered-table-cell/></covered-table-cell><line-break/></line-break>"},
      // A control character that is not white space stays part of a name.
      {std::string("<text:abcdefgh\x01ijklmnop office:value\x02type=\"1\"/>"),
       std::string("<abcdefgh\x01ijklmnop value\x02type=1/></abcdefgh\x01ijklmnop>")},
      {"<a>" + longValue + "</a><b:" + longValue + "/>",
       "<a>[" + longValue + "]</a><" + longValue + "/></" + longValue + ">"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(scanWhole(c.xml), c.events) << c.xml;
    for (std::size_t split = 0; split <= c.xml.size(); ++split) {
      ASSERT_EQ(scanSplit(c.xml, split), c.events) << c.xml << " split at " << split;
    }
  }
}

TEST(XmlScanner, AnUnfinishedTagIsLeftForTheNextChunkAndDroppedAtTheEnd) {
  const std::string xml = "<p>x</p><table:table-cell office:value-type=\"str";
  EventLog events;
  EXPECT_EQ(scanXml(xml, false, events), std::string_view("<p>x</p>").size());
  EXPECT_EQ(events.log, "<p>[x]</p>");
  const std::string_view rest = std::string_view(xml).substr(8);
  EXPECT_EQ(scanXml(rest, true, events), rest.size());
  EXPECT_EQ(events.log, "<p>[x]</p>");
}

}  // namespace
}  // namespace lpr
