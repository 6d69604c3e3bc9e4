/*
 * Pulls in the Qt label header and defines one integer global, zero.
 */
#include <QLabel>
int placeholder_unused = 0;
