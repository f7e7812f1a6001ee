// The platform services property access calls.  They are found by ordinary
// dynamic symbol lookup and are never defined or exported by this library.
#pragma once

extern "C" {
int SetParameter(const char *key, const char *value);
int GetParameter(const char *key, const char *def, char *value, unsigned int len);
int OstraPrintDictNew(int type, int level, unsigned int domain, const char *tag,
                      unsigned int formatId, unsigned int formatOffset, const char *fmt, ...);
}
