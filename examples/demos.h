#ifndef EXAMPLE_DEMOS_H
#define EXAMPLE_DEMOS_H

/* Each family of the library has one short demonstration. */
void demo_memory(void);
void demo_strings(void);
void demo_output(void);
void demo_input(void);
void demo_property(void);

#endif
