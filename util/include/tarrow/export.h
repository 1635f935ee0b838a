/* The one export macro of Tarrow's libraries and plugin modules: everything
 * not marked with TARROW_API is hidden (the libraries are built with
 * -fvisibility=hidden). */
#ifndef TARROW_EXPORT_H
#define TARROW_EXPORT_H

/* Marks a declaration as exported from its library or module. */
#if defined(__GNUC__) || defined(__clang__)
#define TARROW_API __attribute__((visibility("default")))
#else
#define TARROW_API
#endif

/* Open and close a block of C declarations: extern "C" under C++, nothing under C. */
#ifdef __cplusplus
#define TARROW_BEGIN_C extern "C" {
#define TARROW_END_C }
#else
#define TARROW_BEGIN_C
#define TARROW_END_C
#endif

#endif
