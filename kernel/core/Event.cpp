// Engine events: announcing, delivery to the receivers, the event stack, forbidden
// types and the receivers' chains.
#include "kernel/core/Event.h"

EventSender* Event::pSender = nullptr;
EventSender* EventReceiver::pSender = nullptr;
std::atomic<EventDispatcher*> EventSender::pDispatcher{nullptr};
EventSender EventSender::sGlobal{EventSender::GlobalTag{}};

EventDispatcher::~EventDispatcher() = default;

// ---------------------------------------------------------------- Event

Event::Event(int type) : iType(type), iUserData(NoUserData), bStarted(true) {
  if (pSender) pSender->SendBegin(this);
}

Event::Event(int type, int userData) : iType(type), iUserData(userData), bStarted(true) {
  if (pSender) pSender->SendBegin(this);
}

Event::Event(int type, void* data, int userData) : iType(type), iUserData(userData), hObj(data), bStarted(true) {
  if (pSender) pSender->SendBegin(this);
}

Event::Event(int type, const Hndl32& obj, int userData) : iType(type), iUserData(userData), hObj(obj), bStarted(true) {
  if (pSender) pSender->SendBegin(this);
}

Event::Event(int type, bool send) : iType(type), iUserData(NoUserData), bStarted(send) {
  if (send && pSender) pSender->SendBegin(this);
}

Event::Event(int type, bool send, void* data, int userData)
    : iType(type), iUserData(userData), hObj(data), bStarted(send) {
  if (send && pSender) pSender->SendBegin(this);
}

Event::~Event() {
  if (!bStarted) return;
  if (pSender) pSender->SendEnd(this);
  bStarted = false;
}

void Event::Begin() {
  bStarted = true;
  if (pSender) pSender->SendBegin(this);
}

void Event::End() {
  if (pSender) pSender->SendEnd(this);
  bStarted = false;
}

int Event::GetStackLength() { return pSender ? pSender->GetEventStackLength() : 0; }

Event* Event::GetParent() const { return pSender ? pSender->GetEventParent(this) : nullptr; }

Event* Event::FindParent(int type) const { return pSender ? pSender->FindEventParent(this, type) : nullptr; }

Event* Event::FindParent(const DISet& types, bool includeSelf) const {
  return pSender ? pSender->FindEventParent(this, types, includeSelf) : nullptr;
}

void Event::FrbdGUI(int type) {
  if (pSender) pSender->FrbdEventGUI(type);
}

void Event::AllwGUI(int type) {
  if (pSender) pSender->AllwEventGUI(type);
}

bool Event::IsFrbdGUI(int type) { return pSender && pSender->IsFrbdGUI(type); }

bool Event::WasFrbdn(int type) { return pSender && pSender->WasFrbdn(type); }

// ---------------------------------------------------------------- EventSender

EventSender::EventSender(GlobalTag) : bGlobal(true) {
  Event::pSender = this;
  EventReceiver::pSender = this;
}

EventSender::EventSender(const EventSender& other)
    : vRcvr(other.vRcvr), mFrbdn(other.mFrbdn), vStack(other.vStack) {}

EventSender& EventSender::operator=(const EventSender& other) {
  if (this != &other) {
    vRcvr = other.vRcvr;
    mFrbdn = other.mFrbdn;
    vStack = other.vStack;
  }
  return *this;
}

EventSender::~EventSender() {
  // Receivers and events that outlive the library find no sender.
  if (bGlobal) {
    if (Event::pSender == this) Event::pSender = nullptr;
    if (EventReceiver::pSender == this) EventReceiver::pSender = nullptr;
  }
}

EventDispatcher* EventSender::SetDispatcher(EventDispatcher* dispatcher) { return pDispatcher.exchange(dispatcher); }

EventDispatcher* EventSender::GetDispatcher() { return pDispatcher.load(); }

void EventSender::AddReceiver(EventReceiver* receiver) { vRcvr.Add(receiver); }

void EventSender::RmvReceiver(EventReceiver* receiver) {
  int index = vRcvr.Find(receiver);
  if (index >= 0) vRcvr.RmvAt(index);
}

void EventSender::SendBegin(Event* event) {
  EventDispatcher* dispatcher = GetDispatcher();
  if (dispatcher && !dispatcher->IsMainThread()) dispatcher->RunOnMainThread([this, event] { OnSendBegin(event); });
  else OnSendBegin(event);
}

void EventSender::SendEnd(Event* event) {
  EventDispatcher* dispatcher = GetDispatcher();
  if (dispatcher && !dispatcher->IsMainThread()) dispatcher->RunOnMainThread([this, event] { OnSendEnd(event); });
  else OnSendEnd(event);
}

void EventSender::OnSendBegin(Event* event) {
  vStack.Add(event);
  // The length is read anew each step: receivers registered meanwhile are served too.
  for (int i = 0; i < vRcvr.GetSize(); ++i) {
    EventReceiver* receiver = vRcvr.GetAt(i);
    if (!receiver || !event) continue;
    if (receiver->GetType() == EventReceiver::eRcvrGUI) {
      auto found = mFrbdn.find(event->GetType());
      if (found != mFrbdn.end()) {
        found->second = true;
        continue;
      }
    }
    receiver->OnChainBegin(event);
    receiver->OnBegin(event);
  }
}

void EventSender::OnSendEnd(Event* event) {
  for (int i = 0; i < vRcvr.GetSize(); ++i) {
    EventReceiver* receiver = vRcvr.GetAt(i);
    if (!receiver || !event) continue;
    if (receiver->GetType() == EventReceiver::eRcvrGUI && mFrbdn.Contains(event->GetType())) continue;
    receiver->OnEnd(event);
    receiver->OnChainEnd(event);
  }
  // Events need not end in reverse order: the lowest occurrence goes.
  int index = vStack.Find(event);
  if (index >= 0) vStack.RmvAt(index);
}

int EventSender::FindOnStack(const Event* event) const {
  for (int i = vStack.GetSize() - 1; i >= 0; --i)
    if (vStack.GetAt(i) == event) return i;
  return -1;
}

Event* EventSender::GetEventParent(const Event* event) const {
  int index = FindOnStack(event);
  return index > 0 ? vStack.GetAt(index - 1) : nullptr;
}

Event* EventSender::FindEventParent(const Event* event, int type) const {
  for (int i = FindOnStack(event) - 1; i >= 0; --i) {
    Event* below = vStack.GetAt(i);
    if (below && below->GetType() == type) return below;
  }
  return nullptr;
}

Event* EventSender::FindEventParent(const Event* event, const DISet& types, bool includeSelf) const {
  int index = FindOnStack(event);
  if (index < 0) return nullptr;
  if (includeSelf && event && types.Contains(event->GetType())) return vStack.GetAt(index);
  for (int i = index - 1; i >= 0; --i) {
    Event* below = vStack.GetAt(i);
    if (below && types.Contains(below->GetType())) return below;
  }
  return nullptr;
}

void EventSender::FrbdEventGUI(int type) { mFrbdn.emplace(type, false); }

void EventSender::AllwEventGUI(int type) { mFrbdn.Rmv(type); }

bool EventSender::IsFrbdGUI(int type) const { return mFrbdn.Contains(type); }

bool EventSender::WasFrbdn(int type) const { return mFrbdn.FindValue(type); }

// ---------------------------------------------------------------- EventReceiver

EventReceiver::EventReceiver(ERcvrType type) : eType(type) {
  if (pSender) pSender->AddReceiver(this);
}

EventReceiver::EventReceiver(const EventReceiver& other) : eType(other.eType), mChain(other.mChain) {}

EventReceiver& EventReceiver::operator=(const EventReceiver& other) {
  if (this != &other) {
    eType = other.eType;
    mChain = other.mChain;
  }
  return *this;
}

EventReceiver::~EventReceiver() {
  if (pSender) pSender->RmvReceiver(this);
  mChain.RmvAll();
}

void EventReceiver::OnChainBegin(Event* event) {
  if (!event) return;
  auto found = mChain.find(event->GetType());
  if (found == mChain.end()) mChain.emplace(event->GetType(), ChainEntry{event, 1});
  else ++found->second.iCount;
}

void EventReceiver::OnChainEnd(const Event* event) {
  if (!event) return;
  auto found = mChain.find(event->GetType());
  if (found == mChain.end()) return;
  if (--found->second.iCount <= 0) mChain.erase(found);
}

Event* EventReceiver::GetFrstEvent(int type) const {
  auto found = mChain.find(type);
  return found == mChain.end() ? nullptr : found->second.pFrst;
}

bool EventReceiver::IsChained(const Event* event) const {
  if (!event) return false;
  auto found = mChain.find(event->GetType());
  return found != mChain.end() && found->second.pFrst != event;
}

bool EventReceiver::IsChainedGlbl(const Event* event) const {
  if (mChain.GetSize() > 1) return true;
  return IsChained(event);
}
