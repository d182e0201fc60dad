// Stands in for the engine library in tests of the product version: it only
// carries a version record.
extern "C" __attribute__((visibility("default"))) const char VyrVersionResource[] = FAKE_VERSION;
