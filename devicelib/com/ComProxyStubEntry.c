/* The proxy/stub entries under the prefix "Prx", so that the library's own exports can
   call them; the factory's class id is the IID of ITouchPoint. */
#define ENTRY_PREFIX Prx
#define REGISTER_PROXY_DLL
#define PROXY_DELEGATION
#define PROXY_CLSID_IS {0xEC69490C, 0x2506, 0x4D96, {0x8A, 0xA9, 0x1F, 0x8E, 0x3F, 0x06, 0x38, 0x7B}}
#include "dlldata.c"
