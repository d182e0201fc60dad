// Scale modes in which sizes are shown and entered, and the process-wide
// global mode and default magnification.
#pragma once

#include <cstdint>

class Scene;

enum EScaleMode : int32_t {
  eScaleAuto = -1, // resolved per scene
  eScaleUnits = 0,
  eScaleMagnification = 1,
  eScalePercent = 2,
  eScalePixels = 3,
};

class ScaleMode {
public:
  // Visits the modes 0 to 3 (never the automatic one).
  class ModeItr {
  public:
    void Frst() { iMode = eScaleUnits; }
    void Next() { ++iMode; }
    bool Cont() const { return iMode < 4; }
    EScaleMode Crnt() const { return static_cast<EScaleMode>(iMode); }
    EScaleMode operator*() const { return Crnt(); }

  private:
    int32_t iMode = eScaleUnits;
  };

  static EScaleMode GetGlobalScaleMode() { return st_eMode; }
  static void SetGlobalScaleMode(EScaleMode mode) { st_eMode = mode; }
  static double GetDefaultMagnification() { return dMagn; }
  static void SetDefaultMagnification(double magn) { dMagn = magn; }

  // Magnification when a layer has one, units for a geo-coded metric scene,
  // else percent (also without a scene).
  static EScaleMode ResolveAutoMode(const Scene* scene);
  static EScaleMode ResolveSceneMode(EScaleMode mode, const Scene* scene);
  static EScaleMode ResolveSceneMode(const Scene* scene);

  // Set by the engine from its global options.
  static EScaleMode st_eMode;
  static double dMagn;
};
