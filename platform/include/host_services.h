/*
 * The platform's system-parameter and log services, as the host stand-ins in
 * this directory provide them.  On a device the platform's own libraries
 * supply the same three functions.
 */
#ifndef HOST_SERVICES_H
#define HOST_SERVICES_H

#ifdef __cplusplus
extern "C" {
#endif

#define HOST_SERVICE_API __attribute__((visibility("default")))

/* Negative results of the parameter store. */
#define PARAM_EINVAL (-1)   /* null or empty key, null value or buffer, len 0 */
#define PARAM_ENOENT (-2)   /* key absent and no default given */
#define PARAM_ETOOBIG (-3)  /* the text and its NUL do not fit in len bytes */
#define PARAM_ENOMEM (-4)   /* no memory to store the value */

/* Stores a copy of value under key, replacing any earlier value.  Returns 0,
 * or a negative PARAM_ code when nothing was stored. */
HOST_SERVICE_API int SetParameter(const char *key, const char *value);

/* Copies the value stored under key, or def when the key is absent and def
 * is not null, into value with its NUL, never more than len bytes.  Returns
 * the number of characters copied (without the NUL), or a negative PARAM_
 * code; a failed call leaves value untouched. */
HOST_SERVICE_API int GetParameter(const char *key, const char *def, char *value, unsigned int len);

/* Writes one line to stderr: level, domain in hex, tag and fmt formatted with
 * the arguments.  type, formatId and formatOffset identify the message for an
 * offline decoder and are not printed.  Returns the number of bytes written,
 * or -1. */
HOST_SERVICE_API int OstraPrintDictNew(int type, int level, unsigned int domain, const char *tag,
                                       unsigned int formatId, unsigned int formatOffset,
                                       const char *fmt, ...);

#ifdef __cplusplus
}
#endif

#endif /* HOST_SERVICES_H */
