// The modal results every dialog of this program ends with. exec() returns
// them as they are.
#pragma once

constexpr int ModalResultNone = 0;    // still open, or a close was refused
constexpr int ModalResultOK = 1;
constexpr int ModalResultCancel = 2;  // also every close that is not OK
