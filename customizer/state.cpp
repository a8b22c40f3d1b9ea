/*
 * Holds the shared state and resets it with windows, console and options.
 */
#include "customizer/state.h"

#include "customizer/console.h"
#include "customizer/options.h"
#include "customizer/windows.h"

CustomizerState Cust;

void ResetCustomizer() {
  Cust = CustomizerState{};
  ResetWindows();
  ConsoleReset();
  ResetOptions();
}
