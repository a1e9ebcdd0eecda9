// A library of ours that imports another one, DependencyDouble.dll, expected beside it.
extern "C" __declspec(dllimport) int __cdecl DependencyAnswer();

extern "C" __declspec(dllexport) int __cdecl AnswerFromDependency()
{
    return DependencyAnswer();
}
