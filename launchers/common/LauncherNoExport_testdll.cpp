// A library without the export Quillora3, for the launchers' "broken" path.
extern "C" __declspec(dllexport) int NotQuillora3() { return 0; }
