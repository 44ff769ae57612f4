/*
 * Exports the symbols while the library itself is built, and imports them for code that uses it.
 */
#pragma once

#include <QtGlobal>

#if defined(SUNRISE_LIBRARY)
#define SUNRISE_EXPORT Q_DECL_EXPORT
#else
#define SUNRISE_EXPORT Q_DECL_IMPORT
#endif
