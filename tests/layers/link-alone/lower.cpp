#ifdef UPWARD_CALL
int upper(); // declared here: no include of the upper library
#endif

int lower()
{
#ifdef UPWARD_CALL
    return upper() + 1;
#else
    return 1;
#endif
}
