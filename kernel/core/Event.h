// Engine events: Event (a begin/end announcement around a change), the global
// EventSender with its receiver list, event stack and forbidden types, and the
// EventReceiver base of the host's windows and controls.
#pragma once

#include "found/base/DContainers.h"
#include "found/base/DString.h"
#include "kernel/core/Hndl32.h"

#include <atomic>
#include <functional>

class Event;
class EventReceiver;
class EventSender;

// Installed by a host with a main (GUI) thread: events raised on any other thread
// are delivered on the main thread, and the raiser waits until delivery is done.
class EventDispatcher {
public:
  virtual ~EventDispatcher();
  virtual bool IsMainThread() = 0;
  // Runs the call on the main thread; returns after it has run.
  virtual void RunOnMainThread(const std::function<void()>& call) = 0;
};

class Event {
public:
  // User data of an event that carries none.
  static constexpr int NoUserData = -240998;

  explicit Event(int type);
  Event(int type, int userData);
  Event(int type, void* data, int userData);
  Event(int type, const Hndl32& obj, int userData);
  // Announces the begin only when send is true.
  Event(int type, bool send);
  Event(int type, bool send, void* data, int userData);
  // Copies the fields; announces nothing.
  Event(const Event& other) = default;
  Event& operator=(const Event& other) = default;
  // Announces the end when the event is started.
  ~Event();

  void Begin();
  void End();

  int GetType() const { return iType; }
  int GetUserData() const { return iUserData; }
  void SetUserData(int userData) { iUserData = userData; }
  bool IsStarted() const { return bStarted; }
  Hndl32 GetObj() const { return hObj; }
  void SetObj(void* data) { hObj.SetPtr(data); }
  void SetObj(const Hndl32& obj) { hObj = obj; }

  static int GetStackLength();
  Event* GetParent() const;
  Event* FindParent(int type) const;
  Event* FindParent(const DISet& types, bool includeSelf) const;

  DString GetName() const { return GetName(iType); }
  int GetDebugLevel() const { return GetDebugLevel(iType); }
  // The catalogue's name of a type code ("Event %d" for codes without one).
  static DString GetName(int type);
  // 1 to 4; 3 for codes without a level of their own.
  static int GetDebugLevel(int type);

  static void FrbdGUI(int type);
  static void AllwGUI(int type);
  static bool IsFrbdGUI(int type);
  static bool WasFrbdn(int type);

  // The global sender.
  static EventSender* pSender;

private:
  int iType;
  int iUserData;
  Hndl32 hObj;
  bool bStarted;
};

class EventSender {
public:
  EventSender() = default;
  // A copy holds the same collections and is not the global sender.
  EventSender(const EventSender& other);
  EventSender& operator=(const EventSender& other);
  ~EventSender();

  void AddReceiver(EventReceiver* receiver);
  void RmvReceiver(EventReceiver* receiver);

  // Announce by the thread rule: through the dispatcher when one is installed and
  // the caller is not on the main thread, else on the calling thread.
  void SendBegin(Event* event);
  void SendEnd(Event* event);
  // Deliver on the calling thread.
  void OnSendBegin(Event* event);
  void OnSendEnd(Event* event);

  int GetEventStackLength() const { return vStack.GetSize(); }
  Event* GetEventParent(const Event* event) const;
  Event* FindEventParent(const Event* event, int type) const;
  Event* FindEventParent(const Event* event, const DISet& types, bool includeSelf) const;

  void FrbdEventGUI(int type);
  void AllwEventGUI(int type);
  bool IsFrbdGUI(int type) const;
  bool WasFrbdn(int type) const;

  int GetNumReceiver() const { return vRcvr.GetSize(); }

  // Installs the host's dispatcher (null: deliver on the raising thread); returns the previous one.
  static EventDispatcher* SetDispatcher(EventDispatcher* dispatcher);
  static EventDispatcher* GetDispatcher();

private:
  struct GlobalTag {};
  explicit EventSender(GlobalTag);
  // Index of the topmost stack entry equal to the event, or -1.
  int FindOnStack(const Event* event) const;

  DVector<EventReceiver*> vRcvr;
  DMap<int, bool> mFrbdn;
  DVector<Event*> vStack;
  bool bGlobal = false;

  static std::atomic<EventDispatcher*> pDispatcher;
  // The one sender of the library, alive from its loading to its unloading.
  static EventSender sGlobal;
};

class EventReceiver {
public:
  // 0: user-interface receiver, which forbidden types do not reach; other values: unrestricted.
  enum ERcvrType { eRcvrGUI = 0, eRcvrAll = 1 };

  // Registers the receiver with the global sender.
  explicit EventReceiver(ERcvrType type = eRcvrGUI);
  // Copies type and chain; the copy is not registered.
  EventReceiver(const EventReceiver& other);
  EventReceiver& operator=(const EventReceiver& other);
  virtual ~EventReceiver();

  virtual void OnBegin(Event* /*event*/) {}
  virtual void OnEnd(Event* /*event*/) {}

  ERcvrType GetType() const { return eType; }
  void SetType(ERcvrType type) { eType = type; }

  void OnChainBegin(Event* event);
  void OnChainEnd(const Event* event);
  Event* GetFrstEvent(int type) const;
  // True when an outer event of the same type is running for this receiver.
  bool IsChained(const Event* event) const;
  // True while events of several types run, else as IsChained.
  bool IsChainedGlbl(const Event* event) const;
  int GetChainLength() const { return mChain.GetSize(); }

  // The global sender.
  static EventSender* pSender;

private:
  struct ChainEntry {
    Event* pFrst;
    int iCount;
  };
  ERcvrType eType;
  DMap<int, ChainEntry> mChain;
};
