// The upgrader, started by the program without arguments. Downloading and installing a new
// version is not part of it yet; it ends at once and successfully, leaving everything as it was.
int main() {
    return 0;
}
