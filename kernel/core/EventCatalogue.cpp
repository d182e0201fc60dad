// The event catalogue: names and debug levels of the event type codes.
#include "kernel/core/Event.h"

DString Event::GetName(int type) {
  switch (type) {
  case 1: return "New Project";
  case 2: return "Close Project";
  case 3: return "Additional Image Layers";
  case 4: return "Additional Thematic Layers";
  case 8: return "Remove Thematic Layers";
  case 11: return "Delete complete rule set";
  case 16: return "Save the project";
  case 1001: return "Change ImgObj Level";
  case 1002: return "Delete ImgObj Level";
  case 1003: return "ImgObj Changed";
  case 1004: return "New ImgObj Level";
  case 1005: return "Change Level Name";
  case 2001: return "Add Class";
  case 2002: return "Rmv Class";
  case 2003: return "Chg Class";
  case 2004: return "Change Samples of Class";
  case 2100: return "New Class Hrchy";
  case 2101: return "Rmv Class Hrchy";
  case 2102: return "Chg Class Hrchy";
  case 2103: return "Modify Class Hrchy";
  case 2200: return "Classification changed";
  case 2202: return "Classification of ImgObj changed";
  case 3001: return "New Sample Feature Space";
  case 3002: return "Rmv Smpl";
  case 3003: return "Add Smpl";
  case 3004: return "New Sample Feature Weights";
  case 3005: return "New Nearest Neighbor Function Slope";
  case 3006: return "New Std. Nearest Neighbor";
  case 4001: return "Add PropDscr";
  case 4002: return "Rmv PropDscr";
  case 4003: return "Rmv All PropDscr";
  case 4004: return "Modify PropDscr";
  case 4005: return "PropDscr changes group";
  case 4006: return "PropDscr changes name";
  case 4008: return "Update PropDscr dependent control/dialogs";
  case 5001: return "Add Oprtn";
  case 5002: return "Rmv Oprtn";
  case 5003: return "Chg Oprtn";
  case 5004: return "Execute Operation";
  case 5005: return "Execute Protocol";
  case 5006: return "Clear protocol";
  case 5501: return "Process created";
  case 5502: return "Process removed";
  case 5503: return "Process changed";
  case 5504: return "Process executed";
  case 5505: return "Rmv all Processes";
  case 5506: return "Sub-process created";
  case 5507: return "Process triggered view update";
  case 5508: return "Load process";
  case 5511: return "Process duplicated";
  case 5512: return "Process parent is changed";
  case 5513: return "Move process";
  case 5514: return "Process copied";
  case 5516: return "Process decrypted";
  case 5517: return "Delete customized algorithm";
  case 5701: return "Process algorithm container is created";
  case 5702: return "Process algorithm container is destroyed";
  case 7001: return "Vector Level change";
  case 7002: return "Vectorization update";
  case 14001: return "Load action library";
  case 15001: return "Connect to Data Store";
  case 15002: return "Disconnect from Data Store";
  default: break;
  }
  DString name;
  name.Format("Event %d", type);
  return name;
}

int Event::GetDebugLevel(int type) {
  switch (type) {
  case 1:
  case 2:
  case 3:
  case 4:
  case 8:
  case 1001:
  case 1002:
  case 1005:
  case 2100:
  case 2101:
  case 2103:
  case 2200:
  case 3001:
  case 5004:
  case 5005:
  case 5006:
  case 5501:
  case 5502:
  case 5503:
  case 5504:
  case 5506:
  case 7001:
    return 1;
  case 2001:
  case 2002:
  case 3004:
  case 3005:
  case 3006:
  case 5001:
  case 5002:
  case 5003:
  case 5507:
  case 5701:
  case 5702:
    return 2;
  case 4001:
  case 4002:
  case 4003:
  case 4005:
    return 4;
  default:
    return 3;
  }
}
