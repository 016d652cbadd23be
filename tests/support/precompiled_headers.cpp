// Nothing of its own: the target around this file makes the precompiled
// header that the test programs share (see CMakeLists.txt).
