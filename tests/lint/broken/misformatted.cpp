// Rejected by clang-format: line 4
// The body on the line of its signature, and spaces where the style has
// none.
int twice( int n ) { return 2*n; }
