/*
 * Numbers objects in construction order, with a separate counter for each base.
 */
#include "objects/ObjectBase.h"

std::int32_t gNextCollideableId = 0;
std::int32_t gNextNonCollideableId = 0;

CCollideableObject::CCollideableObject()
    : id(gNextCollideableId++)
{
}

CNonCollideableObject::CNonCollideableObject()
    : id(gNextNonCollideableId++)
{
}
