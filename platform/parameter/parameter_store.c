/*
 * In-process parameter store standing in for the platform's system-parameter
 * service: a fixed set of hash buckets of heap entries behind one mutex.
 * Values live until the process ends.
 */
#include <limits.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include "host_services.h"

struct Entry {
  struct Entry *next;
  char *value;
  char key[]; /* NUL-terminated */
};

enum { kBuckets = 64 };

static struct Entry *buckets[kBuckets];
static pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;

static unsigned Hash(const char *key) {
  unsigned h = 2166136261u; /* FNV-1a */
  for (; *key != '\0'; ++key) h = (h ^ (unsigned char)*key) * 16777619u;
  return h % kBuckets;
}

/* Caller holds the lock. */
static struct Entry *Find(const char *key, unsigned bucket) {
  struct Entry *e = buckets[bucket];
  while (e != NULL && strcmp(e->key, key) != 0) e = e->next;
  return e;
}

static char *Duplicate(const char *text) {
  const size_t n = strlen(text) + 1;
  char *copy = malloc(n);
  if (copy != NULL) memcpy(copy, text, n);
  return copy;
}

int SetParameter(const char *key, const char *value) {
  if (key == NULL || key[0] == '\0' || value == NULL) return PARAM_EINVAL;
  /* Allocate outside the lock; a failure leaves the old value in place. */
  char *copy = Duplicate(value);
  if (copy == NULL) return PARAM_ENOMEM;
  const unsigned bucket = Hash(key);

  pthread_mutex_lock(&lock);
  struct Entry *e = Find(key, bucket);
  if (e != NULL) {
    char *old = e->value;
    e->value = copy;
    pthread_mutex_unlock(&lock);
    free(old);
    return 0;
  }
  const size_t key_size = strlen(key) + 1;
  e = malloc(sizeof *e + key_size);
  if (e == NULL) {
    pthread_mutex_unlock(&lock);
    free(copy);
    return PARAM_ENOMEM;
  }
  memcpy(e->key, key, key_size);
  e->value = copy;
  e->next = buckets[bucket];
  buckets[bucket] = e;
  pthread_mutex_unlock(&lock);
  return 0;
}

static int CopyBounded(const char *text, char *value, unsigned int len) {
  const size_t n = strlen(text);
  if (n >= len || n > INT_MAX) return PARAM_ETOOBIG;
  memcpy(value, text, n + 1);
  return (int)n;
}

int GetParameter(const char *key, const char *def, char *value, unsigned int len) {
  if (key == NULL || key[0] == '\0' || value == NULL || len == 0) return PARAM_EINVAL;
  const unsigned bucket = Hash(key);

  /* The copy happens under the lock: a concurrent SetParameter frees the
   * text it replaces. */
  pthread_mutex_lock(&lock);
  const struct Entry *e = Find(key, bucket);
  int result;
  if (e != NULL) {
    result = CopyBounded(e->value, value, len);
  } else if (def != NULL) {
    result = CopyBounded(def, value, len);
  } else {
    result = PARAM_ENOENT;
  }
  pthread_mutex_unlock(&lock);
  return result;
}
