// Workspace locks between two processes: this test is process A, the program
// StoreLockProbe is process B, whose questions the test answers.
#include "store/datastore/Store.h"
#include "store/datastore/StoreConn.h"
#include "store/datastore/StoreSQLite.h"

#include "store/datastore/tests/StoreTestRows.h"

#include "found/os/DOs.h"
#include "testsupport/MsgCapture.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Process B: a StoreLockProbe talked to through pipes.
class Probe {
public:
  Probe() {
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return;
    pid = fork();
    if (pid == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      close(in[1]);
      close(out[0]);
      std::string prog = vyrtest::BinDir() + "/StoreLockProbe";
      execl(prog.c_str(), prog.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    close(in[0]);
    close(out[1]);
    toChild = fdopen(in[1], "w");
    fromChild = fdopen(out[0], "r");
    std::string ready = Read();
    childPid = std::atoi(ready.c_str() + 6);
  }
  ~Probe() {
    if (toChild) {
      Send("quit");
      fclose(toChild);
    }
    if (fromChild) fclose(fromChild);
    if (pid > 0) {
      int status = 0;
      waitpid(pid, &status, 0);
    }
  }
  void Send(const std::string& line) {
    fprintf(toChild, "%s\n", line.c_str());
    fflush(toChild);
  }
  std::string Read() {
    char buf[4096];
    if (!fromChild || !fgets(buf, sizeof(buf), fromChild)) return "<eof>";
    std::string line(buf);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    return line;
  }
  std::string Call(const std::string& line) {
    Send(line);
    return Read();
  }
  int childPid = 0;

private:
  pid_t pid = -1;
  FILE* toChild = nullptr;
  FILE* fromChild = nullptr;
};

// The lock rows as "TYPE pid" texts, read on A's own connection (a second
// connection in this process would drop its file locks when it closes).
std::vector<std::string> LockRows() {
  auto* store = dynamic_cast<StoreSQLite*>(StoreConn::Instance()->GetStore());
  std::vector<std::string> rows;
  for (const std::string& row : QueryRows(store->GetSQLite(), "SELECT type, process_id FROM vyrt_locks ORDER BY type, process_id")) {
    std::string text = row;
    text[text.find('|')] = ' ';
    rows.push_back(text);
  }
  return rows;
}

class LockFixture : public ::testing::Test {
protected:
  void SetUp() override {
    path = dir / "Locks.vpj";
    DString error;
    // A stale row of a process long gone.
    ASSERT_TRUE(StoreConn::Instance()->ConnectStoreSQLite(path.c_str(), error, false)) << error.GetStr();
    ASSERT_TRUE(static_cast<StoreSQLite*>(StoreConn::Instance()->GetStore())->GetStmt()->Execute(
        "INSERT INTO vyrt_locks (workspace_id, type, user_name, host_name, process_id) VALUES (1, 'FULL', 'x', 'y', 1)"));
    StoreConn::Instance()->Disconnect(false);
    ASSERT_TRUE(StoreConn::Instance()->ConnectStoreSQLite(path.c_str(), error, false)) << error.GetStr();
    store = StoreConn::Instance()->GetStore();
    ASSERT_TRUE(LockRows().empty());
    ASSERT_EQ(store->InsertWksp("W", "{guid}", 0), 1);
    ASSERT_TRUE(StoreConn::Instance()->CommitStore());
    capture.answerDefault = false;
    capture.answer = true;
  }
  void TearDown() override { StoreConn::DeleteInstance(); }

  std::string Prefix() const {
    return "Workspace file is locked by '" + std::string(GetOSUserName().GetStr()) + "' (" +
           std::string(GetHostName().GetStr()) + " / " + std::to_string(GetCurProcessId()) + ")\\n\\n";
  }

  vyrtest::TempDir dir;
  std::string path;
  Store* store = nullptr;
  vyrtest::MsgCapture capture;
};

} // namespace

TEST_F(LockFixture, FullHolderOffersReadOnlyAndHandsOverProjectEdit) {
  int mode = Store::eAccessFull;
  ASSERT_TRUE(store->LockWksp(1, &mode));
  EXPECT_EQ(mode, 1);
  std::string a = std::to_string(GetCurProcessId());
  EXPECT_EQ(LockRows(), std::vector<std::string>({"FULL " + a}));

  Probe b;
  EXPECT_EQ(b.Call("open " + path), "open 1 1 ");
  std::string b_ = std::to_string(b.childPid);

  // FULL against FULL: Read-Only offered; yes gives a READ row.
  EXPECT_EQ(b.Call("lock 1 1"), "question " + Prefix() + "Do you want to open the file for Read-Only?");
  EXPECT_EQ(b.Call("yes"), "lock 1 2");
  EXPECT_EQ(LockRows(), std::vector<std::string>({"FULL " + a, "READ " + b_}));
  EXPECT_EQ(b.Call("unlock 1"), "unlock 1");

  // No: mode 0 and no row of B.
  EXPECT_EQ(b.Call("lock 1 1"), "question " + Prefix() + "Do you want to open the file for Read-Only?");
  EXPECT_EQ(b.Call("no"), "lock 0 0");
  EXPECT_EQ(LockRows(), std::vector<std::string>({"FULL " + a}));

  // EDIT against FULL: a PEND row and the try-again question.
  EXPECT_EQ(b.Call("lock 1 3"), "question " + Prefix() + "Do you want to try again?");
  EXPECT_EQ(LockRows(), std::vector<std::string>({"FULL " + a, "PEND " + b_}));
  capture.Clear();
  int modeA = 1;
  ASSERT_TRUE(store->CheckLockChange(1, &modeA));
  EXPECT_EQ(modeA, 3);
  ASSERT_EQ(capture.other.size(), 1u);
  EXPECT_EQ(capture.other[0], "User '" + std::string(GetOSUserName().GetStr()) + "' (" +
                                  std::string(GetHostName().GetStr()) + " / " + b_ +
                                  ") wants to open this workspace for Project-Edit.\nDo you agree to also downgrade "
                                  "your access mode?");
  EXPECT_EQ(LockRows(), std::vector<std::string>({"EDIT " + a, "EDIT " + b_}));
  EXPECT_EQ(b.Call("yes"), "lock 1 3");
  EXPECT_EQ(LockRows(), std::vector<std::string>({"EDIT " + a, "EDIT " + b_}));
}

TEST_F(LockFixture, RefusedOrAbandonedProjectEditLeavesNoRow) {
  int mode = Store::eAccessFull;
  ASSERT_TRUE(store->LockWksp(1, &mode));
  std::string a = std::to_string(GetCurProcessId());
  Probe b;
  ASSERT_EQ(b.Call("open " + path), "open 1 1 ");

  // The holder refuses: B's next pass finds its row gone and offers Read-Only.
  EXPECT_EQ(b.Call("lock 1 3"), "question " + Prefix() + "Do you want to try again?");
  capture.answer = false;
  int modeA = 1;
  ASSERT_TRUE(store->CheckLockChange(1, &modeA));
  EXPECT_EQ(modeA, 1);
  EXPECT_EQ(LockRows(), std::vector<std::string>({"FULL " + a}));
  EXPECT_EQ(b.Call("yes"),
            "question Opening the workspace for Project-Edit was rejected. Do you want to open it for Read-Only?");
  EXPECT_EQ(b.Call("no"), "lock 0 0");

  // Stopping the wait removes the PEND row.
  EXPECT_EQ(b.Call("lock 1 3"), "question " + Prefix() + "Do you want to try again?");
  EXPECT_EQ(b.Call("no"), "lock 0 0");
  EXPECT_EQ(LockRows(), std::vector<std::string>({"FULL " + a}));

  // Nobody to ask: the wait ends after the bounded passes, as if answered no.
  EXPECT_EQ(b.Call("silent"), "silent");
  EXPECT_EQ(b.Call("setenv VYR_LOCK_WAIT_PASSES 2"), "setenv");
  EXPECT_EQ(b.Call("lock 1 3"), "lock 0 0");
  EXPECT_EQ(LockRows(), std::vector<std::string>({"FULL " + a}));

  // READ never conflicts; FULL beside READ is granted at once.
  EXPECT_EQ(store->UnlockWksp(1), true);
  EXPECT_EQ(b.Call("lock 1 2"), "lock 1 2");
  mode = Store::eAccessFull;
  capture.Clear();
  ASSERT_TRUE(store->LockWksp(1, &mode));
  EXPECT_EQ(mode, 1);
  EXPECT_TRUE(capture.other.empty());
}

TEST(StoreSQLite, SecondOpenerIsReadOnly) {
  vyrtest::TempDir dir;
  std::string path = dir / "Busy.vpj";
  StoreSQLite first(path.c_str(), true);
  ASSERT_FALSE(first.IsError());
  EXPECT_FALSE(first.IsReadOnly());
  {
    StoreSQLite refused(path.c_str(), false);
    DString error;
    refused.GetErrorMsg(&error, true);
    EXPECT_STREQ(error.GetStr(), ("File '" + path + "' is locked or not accessible for writing").c_str());
  }
  {
    // No workspace row: held by a program without lock rows.
    StoreSQLite second(path.c_str(), true);
    EXPECT_TRUE(second.IsReadOnly());
    DString error;
    second.GetErrorMsg(&error, true);
    EXPECT_STREQ(error.GetStr(), ("File '" + path + "' is locked by older version of the software.").c_str());
  }
  int mode = Store::eAccessRead;
  ASSERT_TRUE(first.LockWksp(7, &mode));
  StoreSQLite third(path.c_str(), true);
  EXPECT_TRUE(third.IsReadOnly());
  EXPECT_FALSE(third.IsError());
  EXPECT_STREQ(third.GetStoreKind(), "SQLite");
}

TEST(StoreSQLite, ProjectLocksOfEveryProcessGo) {
  vyrtest::TempDir dir;
  std::string path = dir / "Prj.vpj";
  StoreSQLite store(path.c_str(), true);
  ASSERT_FALSE(store.IsError());
  DVector<int64_t> ids;
  EXPECT_TRUE(store.GetLockedPrjcts(1, &ids, false));
  EXPECT_EQ(ids.GetSize(), 0);
  ASSERT_TRUE(store.GetStmt()->Execute(
      DString::Printf("INSERT INTO vyrt_locks VALUES (1, 5, 'OPEN', 'u', '%s', %d), (1, 6, 'OPEN', 'u', 'other', 9), "
                      "(1, 6, 'TMA', 'u', 'other', 9)",
                      GetHostName().GetStr(), GetCurProcessId())));
  EXPECT_TRUE(store.GetLockedPrjcts(1, &ids, true));
  ASSERT_EQ(ids.GetSize(), 2);
  EXPECT_EQ(ids[0] + ids[1], 12);
  EXPECT_TRUE(store.UnlockPrjct(6, "OPEN"));
  ids.RmvAll();
  EXPECT_TRUE(store.GetLockedPrjcts(1, &ids, false));
  EXPECT_EQ(ids.GetSize(), 2); // 5 OPEN and 6 TMA stay
}
