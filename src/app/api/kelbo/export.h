/* What the kelbo library exports: it is built with hidden visibility, and
   KELBO_API marks the functions and classes of its interface. */
#ifndef KELBO_EXPORT_H
#define KELBO_EXPORT_H

#if defined(__GNUC__)
#define KELBO_API __attribute__((visibility("default")))
#else
#define KELBO_API
#endif

#endif
