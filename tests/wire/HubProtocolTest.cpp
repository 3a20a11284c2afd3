/*
 * Checks that complete records are cut out of a receive buffer while an unfinished one stays there
 * for the next read.
 */
#include "wire/HubProtocol.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HubProtocolTest, SplitRecordsKeepsTheUnfinishedTail) {
  std::string buffer = std::string("{\"type\":6}") + wire::RecordSeparator + "{\"type\":1";
  auto records = wire::SplitRecords(buffer);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0], "{\"type\":6}");
  EXPECT_EQ(buffer, "{\"type\":1");
  // The rest arrives: appended to the kept tail it completes the record, and the buffer ends up
  // empty.
  buffer += std::string("}") + wire::RecordSeparator;
  records = wire::SplitRecords(buffer);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_TRUE(buffer.empty());
  EXPECT_EQ(wire::HandshakeRequest(),
            std::string("{\"protocol\":\"json\",\"version\":1}") + wire::RecordSeparator);
}

}  // namespace
