/* The one export macro of Tarrow's libraries and plugin modules: everything
 * not marked with TARROW_API is hidden (the libraries are built with
 * -fvisibility=hidden). */
#ifndef TARROW_EXPORT_H
#define TARROW_EXPORT_H

#if defined(__GNUC__) || defined(__clang__)
#define TARROW_API __attribute__((visibility("default")))
#else
#define TARROW_API
#endif

#ifdef __cplusplus
#define TARROW_BEGIN_C extern "C" {
#define TARROW_END_C }
#else
#define TARROW_BEGIN_C
#define TARROW_END_C
#endif

#endif
