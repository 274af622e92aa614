// Returns one more than lower(), which is declared here, not included.
int lower();

int upper()
{
    return lower() + 1;
}
