// A fake NetMeeting control component: answers as its script says, logs every call with its
// string arguments, and fails the test on any call it did not expect.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "FakePorts.h"
#include "contract/NetMeetingControl.h"

namespace testing_support {

using contract::Flag;
using contract::Result;
using contract::WideString;

struct ComponentScript {
  Result isInstalled = 0;
  Flag installed = 1;
  Result check = 0;
  Flag configurationMatches = 1;
  Result stop = 0;
  Result update = 0;
  Result start = 0;
  Flag started = 1;
};

class FakeComponent : public contract::INetMeetingControl {
 public:
  FakeComponent(EventLog& log, FakeWideStrings& strings, ComponentScript script)
      : m_log(log), m_strings(strings), m_script(script) {}

  Result QueryInterface(const contract::Guid&, void**) override { return Unexpected("QI"); }
  uint32_t AddRef() override { return static_cast<uint32_t>(Unexpected("AddRef")); }
  uint32_t Release() override {
    m_log.Add("Release");
    EXPECT_EQ(m_strings.Live(), 0u) << "strings outlive the run";
    EXPECT_EQ(++m_releases, 1) << "released more than once";
    return 0;
  }
  Result Unused3() override { return Unexpected("slot 3"); }
  Result Unused4() override { return Unexpected("slot 4"); }
  Result Unused5() override { return Unexpected("slot 5"); }
  Result Unused6() override { return Unexpected("slot 6"); }
  Result Unused9() override { return Unexpected("slot 9"); }

  Result UpdateConfiguration(WideString p1, WideString p2, WideString p3, WideString p4,
                             WideString p5) override {
    m_log.Add("UpdateConfiguration(" + Arguments({p1, p2, p3, p4, p5}) + ")");
    return m_script.update;
  }
  Result CheckConfiguration(WideString p1, WideString p2, WideString p3, WideString p4,
                            WideString p5, Flag* matches) override {
    m_log.Add("CheckConfiguration(" + Arguments({p1, p2, p3, p4, p5}) + ")");
    *matches = m_script.configurationMatches;
    return m_script.check;
  }
  Result IsInstalled(Flag* installed) override {
    m_log.Add("IsInstalled");
    *installed = m_script.installed;
    return m_script.isInstalled;
  }
  Result Start(Flag* started) override {
    m_log.Add("Start");
    *started = m_script.started;
    return m_script.start;
  }
  Result Stop() override {
    m_log.Add("Stop");
    return m_script.stop;
  }

  int Releases() const { return m_releases; }

 private:
  Result Unexpected(const char* call) {
    ADD_FAILURE() << "unexpected call: " << call;
    m_log.Add(std::string("unexpected ") + call);
    return 0;
  }

  // A call gets exactly its own five strings, all live and distinct.
  std::string Arguments(std::initializer_list<WideString> values) {
    EXPECT_EQ(m_strings.Live(), 5u) << "not a fresh set of five strings";
    std::string joined;
    const char* separator = "";
    for (WideString value : values) {
      joined += separator + m_strings.Text(value);
      separator = "|";
    }
    return joined;
  }

  EventLog& m_log;
  FakeWideStrings& m_strings;
  ComponentScript m_script;
  int m_releases = 0;
};

}  // namespace testing_support
