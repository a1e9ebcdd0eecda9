// Loads DependentDouble.dll from its own folder as our programs load their libraries: ends with 0
// when it loaded. A process of its own, so that a failed load leaves nothing mapped in the test.
#include "LoadedLibrary.h"
#include "TextUtil.h"

int wmain()
{
    return LoadedLibrary(ProgramFolder(), L"DependentDouble.dll") ? 0 : 1;
}
