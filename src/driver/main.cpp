// The console program: shows the zero finder on a fixed test polynomial.
//
// It writes a banner and a page of instructions, finds the zeros of
// 4x^2 + 2x + 4, reports them, and waits for two characters on standard input
// before it exits with code 0.  It opens no file and reads nothing but those
// two characters; the instructions' file names belong to the banner text only.
#include <velquorin/velquorin.h>

#include <iostream>

// Largest degree the coefficient arrays can hold.
constexpr int MAXDEGREE = 100;

// Host of the information page named in the banner.
#define INFOHOST "velquorin.example.org"

// The banner and instructions, written whole and in this order.
static const char *const banner[] = {
    "                                           velquorin (14 July 2007)\n",
    "=========================================================================== \n",
    "This program calculates the roots of a polynomial of real coefficients:\n",
    "\nop[0]*x^N + op[1]*x^(N-1) + op[2]*x^(N-2) + . . . + op[N]*x^0 = 0 \n",
    "\n--------------------------------------------------------------------------- \n",
    "\nThis program can accept polynomials of degree 100 or less, specified by the\n",
    "constant MAXDEGREE. If a higher order polynomial is to be input, redefine\n",
    "MAXDEGREE and re-compile the program.\n",
    "\n--------------------------------------------------------------------------- \n",
    "\nAll relevant data for the polynomial whose roots will be sought should have\n",
    "been saved beforehand in a file named velquorindat.txt.\n",
    "velquorindat.txt should be in the same folder as the velquorin executable. \n",
    "--------------------------------------------------------------------------- \n",
    "\nThe first entry of this file must be the degree, N, of the polynomial for\n",
    "which the roots are to be calculated.\n",
    "Entries for the coefficients of the polynomial should follow, starting with\n",
    "the coefficient for the highest power of x and working down to the coefficient\n",
    "for the x^0 term.\n",
    "\nThe data is assumed to be of type double. Variables used within this program\n",
    "are type double.\n",
    "\n--------------------------------------------------------------------------- \n",
    "\nThe output is written to the file velquorinout.txt.\n",
    "\nNote the returned value of the variable Degree.\n",
    "If Degree > 0, it specifies the number of zeros found.\n",
    "If Degree = 0, the leading coefficient of the input polynomial was 0.\n",
    "If Degree = -1, the input value of Degree was greater than MAXDEGREE.\n",
    "\n--------------------------------------------------------------------------- \n",
    "\nAdditional information is posted at the following URL:\n",
    "http://" INFOHOST "/velquorin_Intro.html\n",
    "--------------------------------------------------------------------------- \n",
    "\nIs everything ready (are you ready to continue?)? If yes, Enter y. \n",
    "Otherwise Enter any other key. \n",
    "Appear to be ready. \n",
};

int main()
{
    char rflag = 0;
    int Degree;
    int i;
    double opr[MAXDEGREE + 1], opi[MAXDEGREE + 1];
    double zeror[MAXDEGREE], zeroi[MAXDEGREE];

    for (const char *text : banner)
        std::cout << text;

    // The test polynomial: 4 at even indices, 2 at odd ones, all real.
    Degree = 2;
    for (i = 0; i <= Degree; i++) {
        opr[i] = i % 2 == 0 ? 4.0 : 2.0;
        opi[i] = 0.0;
    }

    // The zero finder echoes the coefficients at the stream's default
    // precision; the report continues on the line the echo leaves open.
    Degree = velquorin(opr, opi, Degree, zeror, zeroi);

    std::cout << "Degree = " << Degree << ".\n";
    std::cout << "\n";
    if (Degree > 0) {
        std::cout.precision(15);
        std::cout << "The roots follow:\n";
        std::cout << "\n";
        for (i = 0; i < Degree; i++)
            std::cout << zeror[i] << " + " << zeroi[i] << "i" << " \n";
    } else {
        std::cout << "\nReturned from velquorin and Degree had a value <= 0.\n";
    }

    // Two characters, white space skipped; their value is never examined.
    // At the end of input the reads return at once.
    std::cin >> rflag;
    std::cout << "\nEnter any key to continue. \n";
    std::cin >> rflag;
    return 0;
}
