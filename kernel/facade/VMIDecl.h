// Facade classes that values and the plug-in interface name before the facade
// itself is built, and the empty views that engine objects derive from, so that a
// view converts to its engine object with static_cast.
#pragma once

class VMIClass;
class VMIChannelName;
class VMILevelName;
class VMIPropDscr;
class VMIVariable;
class VMIProject;
class VMIProcess;
class VMIProcessContext;
class VMIProcessDomain;
class VMIPropDscrContext;
class VMIMapLevel;
class VMIXMLNode;
class VMIObject;

// A view adds no data; assigning one view to another changes nothing, so that
// the engine object behind it is copied only by its own assignment.
class VMIView {
public:
  VMIView& operator=(const VMIView&) { return *this; }

protected:
  VMIView() = default;
  VMIView(const VMIView&) = default;
  ~VMIView() = default;
};

class VMICoord : public VMIView {};          // seen as: Coord
class VMIRegion : public VMIView {};         // seen as: ROI
class VMIThreshold : public VMIView {};      // seen as: TermThrsh
class VMIArthExpression : public VMIView {}; // seen as: ArthExpr
