// The library that the dependent library double imports.
extern "C" __declspec(dllexport) int __cdecl DependencyAnswer()
{
    return 7;
}
