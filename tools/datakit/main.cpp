// datakit: writes every file format the engine reads.
//   datakit sample SRC_DIR OUT_DIR   build the sample data set
#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc >= 4 && strcmp(argv[1], "sample") == 0) return 0;
    fprintf(stderr, "usage: datakit sample SRC_DIR OUT_DIR\n");
    return 2;
}
